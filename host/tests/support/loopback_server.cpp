#include "loopback_server.hpp"

#include "temp_dir.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace velmar::testing {

static std::string lower(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

std::optional<std::string> SeenRequest::header(std::string_view name) const
{
    for (auto const& [key, value] : headers) {
        if (lower(key) == lower(name))
            return value;
    }
    return std::nullopt;
}

static std::string reason_phrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

bool ServerConnection::respond(int status, std::vector<std::pair<std::string, std::string>> const& headers, std::string_view body)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) + "\r\n";
    for (auto const& [name, value] : headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    return send(head) && send(body);
}

bool ServerConnection::pause(std::chrono::milliseconds duration)
{
    auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
        if (stopping && stopping->load())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !(stopping && stopping->load());
}

TestCertificates const& TestCertificates::get()
{
    static TempDir folder;
    static TestCertificates certificates = [] {
        auto run = [](std::string const& command) {
            if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
                throw std::runtime_error("test certificates: failed: " + command);
        };
        std::string dir = folder.path().string();
        folder.write("server.ext", "basicConstraints=CA:FALSE\n"
                                   "keyUsage=critical,digitalSignature\n"
                                   "extendedKeyUsage=serverAuth\n"
                                   "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        std::string const key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        run("openssl req -x509" + key + " -keyout " + dir + "/ca.key -out " + dir + "/ca.pem -days 2"
                                                                                    " -subj '/CN=Velmar Test CA' -addext basicConstraints=critical,CA:TRUE"
                                                                                    " -addext keyUsage=critical,keyCertSign,cRLSign");
        run("openssl req" + key + " -keyout " + dir + "/server.key -out " + dir + "/server.csr -subj /CN=127.0.0.1");
        run("openssl x509 -req -in " + dir + "/server.csr -CA " + dir + "/ca.pem -CAkey " + dir + "/ca.key"
                                                                                                  " -CAcreateserial -out "
            + dir + "/server.pem -days 2 -extfile " + dir + "/server.ext");
        return TestCertificates { dir + "/ca.pem", dir + "/server.pem", dir + "/server.key" };
    }();
    return certificates;
}

namespace {

class PlainConnection final : public ServerConnection {
public:
    explicit PlainConnection(int fd)
        : m_fd(fd)
    {
    }
    bool send(std::string_view bytes) override
    {
        while (!bytes.empty()) {
            ssize_t sent = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }
    ssize_t receive(char* buffer, std::size_t size) { return ::recv(m_fd, buffer, size, 0); }

private:
    int m_fd;
};

class TlsConnection final : public ServerConnection {
public:
    explicit TlsConnection(SSL* ssl)
        : m_ssl(ssl)
    {
    }
    bool send(std::string_view bytes) override
    {
        while (!bytes.empty()) {
            int sent = SSL_write(m_ssl, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)));
            if (sent <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }
    ssize_t receive(char* buffer, std::size_t size) { return SSL_read(m_ssl, buffer, static_cast<int>(size)); }

private:
    SSL* m_ssl;
};

// Reads one request: head up to the blank line, then the body by Content-Length or
// chunked transfer coding.
template<typename Connection>
std::optional<SeenRequest> read_request(Connection& connection)
{
    std::string data;
    char buffer[65536];
    std::size_t head_end;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
        ssize_t got = connection.receive(buffer, sizeof buffer);
        if (got <= 0)
            return std::nullopt;
        data.append(buffer, static_cast<std::size_t>(got));
    }
    SeenRequest request;
    std::string_view head(data.data(), head_end);
    auto line_end = head.find("\r\n");
    std::string_view request_line = head.substr(0, line_end);
    auto first_space = request_line.find(' ');
    auto second_space = request_line.find(' ', first_space + 1);
    request.method = request_line.substr(0, first_space);
    request.target = request_line.substr(first_space + 1, second_space - first_space - 1);
    while (line_end != std::string_view::npos) {
        auto start = line_end + 2;
        line_end = head.find("\r\n", start);
        auto line = head.substr(start, line_end == std::string_view::npos ? std::string_view::npos : line_end - start);
        auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        auto value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    std::string rest = data.substr(head_end + 4);
    auto fill = [&](std::size_t wanted) {
        while (rest.size() < wanted) {
            ssize_t got = connection.receive(buffer, sizeof buffer);
            if (got <= 0)
                return false;
            rest.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    };
    if (auto length = request.header("Content-Length")) {
        std::size_t wanted = std::stoull(*length);
        if (!fill(wanted))
            return std::nullopt;
        request.body = rest.substr(0, wanted);
    } else if (lower(request.header("Transfer-Encoding").value_or("")) == "chunked") {
        std::size_t position = 0;
        while (true) {
            std::size_t line_stop;
            while ((line_stop = rest.find("\r\n", position)) == std::string::npos) {
                if (!fill(rest.size() + 1))
                    return std::nullopt;
            }
            std::size_t size = std::stoull(rest.substr(position, line_stop - position), nullptr, 16);
            position = line_stop + 2;
            if (!fill(position + size + 2))
                return std::nullopt;
            request.body += rest.substr(position, size);
            position += size + 2;
            if (size == 0)
                break;
        }
    }
    return request;
}

}

struct LoopbackServer::Impl {
    RequestHandler handler;
    Transport transport;
    int listener { -1 };
    SSL_CTX* tls { nullptr };
    std::atomic<bool> stopping { false };
    std::thread acceptor;
    mutable std::mutex mutex;
    std::vector<std::thread> connections;
    std::vector<int> open_fds;
    std::vector<SeenRequest> requests;

    void serve(int fd)
    {
        auto handle = [&](auto& connection) {
            connection.stopping = &stopping;
            auto request = read_request(connection);
            if (!request)
                return;
            {
                std::lock_guard lock(mutex);
                requests.push_back(*request);
            }
            handler(*request, connection);
        };
        if (tls) {
            SSL* ssl = SSL_new(tls);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1) {
                TlsConnection connection(ssl);
                handle(connection);
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
        } else {
            PlainConnection connection(fd);
            handle(connection);
        }
        std::lock_guard lock(mutex);
        std::erase(open_fds, fd);
        ::close(fd);
    }

    void accept_loop()
    {
        while (!stopping) {
            pollfd waiting { listener, POLLIN, 0 };
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            std::lock_guard lock(mutex);
            open_fds.push_back(fd);
            connections.emplace_back([this, fd] { serve(fd); });
        }
    }
};

LoopbackServer::LoopbackServer(RequestHandler handler, Transport transport)
    : m_impl(std::make_unique<Impl>())
    , m_transport(transport)
{
    // TLS writes to a client that has hung up would raise SIGPIPE and end the test
    // process; the write's error is what the handlers look at.
    std::signal(SIGPIPE, SIG_IGN);
    m_impl->handler = std::move(handler);
    m_impl->transport = transport;
    if (transport == Transport::Https) {
        auto const& certificates = TestCertificates::get();
        m_impl->tls = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_file(m_impl->tls, certificates.certificate_file.c_str(), SSL_FILETYPE_PEM) != 1
            || SSL_CTX_use_PrivateKey_file(m_impl->tls, certificates.key_file.c_str(), SSL_FILETYPE_PEM) != 1)
            throw std::runtime_error("loopback server: cannot load the test certificate");
    }
    m_impl->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_impl->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_impl->listener, 64) != 0
        || ::getsockname(m_impl->listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("loopback server: cannot listen");
    m_port = ntohs(address.sin_port);
    m_impl->acceptor = std::thread([impl = m_impl.get()] { impl->accept_loop(); });
}

LoopbackServer::~LoopbackServer()
{
    m_impl->stopping = true;
    m_impl->acceptor.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(m_impl->mutex);
        for (int fd : m_impl->open_fds)
            ::shutdown(fd, SHUT_RDWR);
        connections = std::move(m_impl->connections);
    }
    for (auto& connection : connections)
        connection.join();
    ::close(m_impl->listener);
    if (m_impl->tls)
        SSL_CTX_free(m_impl->tls);
}

std::string LoopbackServer::base_url() const
{
    return std::string(m_transport == Transport::Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

std::vector<SeenRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

}
