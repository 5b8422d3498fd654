#include "signin_listener.hpp"

#include "../text/utf8.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <vector>

namespace velmar::net {

// accept is non-blocking, so this pause sets how soon a new connection is noticed. A connection
// that sends nothing can still hold the loop for the 5-second receive timeout past the deadline.
static constexpr auto accept_poll_interval = std::chrono::milliseconds(120);
static constexpr int receive_timeout_seconds = 5;
// One recv of at most 8192 bytes is read. A longer request, or one split across packets, is seen
// only in part.
static constexpr std::size_t maximum_request_bytes = 8192;
static constexpr std::uint64_t shortest_wait = 10;
static constexpr std::uint64_t longest_wait = 900;

// Sent to connections whose query has neither "code=" nor "error=", after which the wait goes on.
std::string_view const signin_not_found_answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

Result<int> SigninListener::listen()
{
    FileDescriptor socket_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket_fd.is_open())
        return Error::from_syscall("socket", "127.0.0.1", errno);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // Binding to the loopback address keeps the port unreachable from other machines. Port 0 lets
    // the kernel choose a free port, which getsockname reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(socket_fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return Error::from_syscall("bind", "127.0.0.1", errno);
    if (::listen(socket_fd.get(), 128) != 0)
        return Error::from_syscall("listen", "127.0.0.1", errno);
    socklen_t length = sizeof address;
    if (::getsockname(socket_fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return Error::from_syscall("getsockname", "127.0.0.1", errno);
    int port = ntohs(address.sin_port);

    // The socket is set up outside the lock, and only the swap into the slot is guarded.
    std::lock_guard lock(m_mutex);
    m_listener = std::move(socket_fd); // closes the older listener
    return port;
}

Result<FileDescriptor> SigninListener::take()
{
    std::lock_guard lock(m_mutex);
    // Answered when no listen has happened, or when a wait has already taken the listener.
    if (!m_listener.is_open())
        return Error { "nessuna attesa in corso", ErrorCode::NotFound };
    return std::move(m_listener);
}

// For example, 5 becomes 10, 3600 becomes 900, and 60 stays 60.
std::chrono::seconds clamp_signin_wait(std::uint64_t seconds)
{
    if (seconds < shortest_wait)
        seconds = shortest_wait;
    if (seconds > longest_wait)
        seconds = longest_wait;
    return std::chrono::seconds(seconds);
}

// Length of the Unicode white-space character at the start of `text`, or 0.
static std::size_t white_space_length(std::string_view text)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.empty())
        return 0;
    unsigned char first = byte(0);
    // Covers ASCII space and bytes 0x09 through 0x0D, from tab to carriage return.
    if (first == ' ' || (first >= 0x09 && first <= 0x0D))
        return 1;
    // U+0085 and U+00A0, encoded in UTF-8 as C2 85 and C2 A0.
    if (text.size() >= 2 && first == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0))
        return 2;
    if (text.size() >= 3) {
        unsigned second = byte(1);
        unsigned third = byte(2);
        if (first == 0xE1 && second == 0x9A && third == 0x80) // U+1680
            return 3;
        if (first == 0xE2 && second == 0x80 && (third <= 0x8A || third == 0xA8 || third == 0xA9 || third == 0xAF))
            return 3;                                         // U+2000..U+200A, U+2028, U+2029, U+202F
        if (first == 0xE2 && second == 0x81 && third == 0x9F) // U+205F
            return 3;
        if (first == 0xE3 && second == 0x80 && third == 0x80) // U+3000
            return 3;
    }
    return 0;
}

std::string request_query(std::string_view request_text)
{
    std::vector<std::string_view> pieces;
    std::size_t i = 0;
    std::size_t start = 0;
    // Scanning stops once two pieces are found, and runs of white space add no empty pieces. For
    // example, "GET /cb?code=abc HTTP/1.1" gives "GET" and "/cb?code=abc", so the answer is
    // "code=abc".
    while (i < request_text.size() && pieces.size() < 2) {
        if (std::size_t length = white_space_length(request_text.substr(i))) {
            if (i > start)
                pieces.push_back(request_text.substr(start, i - start));
            i += length;
            start = i;
        } else {
            ++i;
        }
    }
    // Keeps a final piece that no white space ends, as in "GET /cb?code=abc".
    if (pieces.size() < 2 && i > start)
        pieces.push_back(request_text.substr(start, i - start));
    if (pieces.size() < 2)
        return {};
    auto target = pieces[1];
    auto mark = target.find('?');
    if (mark == std::string_view::npos)
        return {};
    return std::string(target.substr(mark + 1));
}

bool is_signin_redirect(std::string_view query)
{
    return query.find("code=") != std::string_view::npos || query.find("error=") != std::string_view::npos;
}

std::string signin_page_answer(std::string_view query)
{
    // "code=" alone decides the message. A query with only "error=" gets the cancelled text.
    bool signed_in = query.find("code=") != std::string_view::npos;
    std::string page = "<!doctype html><meta charset=utf-8><title>Velmar</title>"
                       "<body style=\"font:16px system-ui;background:#FDFBF0;color:#1F2937;display:grid;place-items:center;height:90vh\">"
                       "<div style=\"text-align:center\"><h1 style=\"font-family:Georgia,serif\">Velmar</h1><p>";
    page += signed_in ? "Accesso completato: puoi chiudere questa scheda e tornare a Velmar.<br>Signed in: you can close this tab and return to Velmar."
                      : "Accesso annullato. Torna a Velmar.<br>Sign-in cancelled. Return to Velmar.";
    page += "</p></div></body>";
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ";
    // The length is counted in bytes of the UTF-8 page, which holds multi-byte characters.
    answer += std::to_string(page.size());
    answer += "\r\nConnection: close\r\n\r\n";
    answer += page;
    return answer;
}

static void send_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a closed connection into an error return instead of a SIGPIPE.
        ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return; // the browser went away; nothing more to tell it
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

static std::string read_request(int fd)
{
    // Blocking mode is set so that the recv below waits for data, bounded by the receive timeout,
    // instead of returning at once.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    timeval timeout {};
    timeout.tv_sec = receive_timeout_seconds;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string buffer(maximum_request_bytes, '\0');
    ssize_t got;
    do {
        got = ::recv(fd, buffer.data(), buffer.size(), 0);
    } while (got < 0 && errno == EINTR);
    // A timeout or an error gives an empty text, which yields an empty query and so the 404
    // answer.
    buffer.resize(got > 0 ? static_cast<std::size_t>(got) : 0); // a failed read is an empty request
    return to_valid_utf8(buffer);
}

Result<std::string> wait_for_signin_redirect(FileDescriptor listener, std::chrono::seconds wait)
{
    // The listener is made non-blocking so the loop can check the deadline between accept
    // attempts.
    int flags = ::fcntl(listener.get(), F_GETFL);
    if (flags < 0 || ::fcntl(listener.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        return Error::from_syscall("fcntl", "sign-in listener", errno);
    auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        if (std::chrono::steady_clock::now() >= deadline)
            return Error { "timeout", ErrorCode::Timeout };
        FileDescriptor connection(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.is_open()) {
            // EINTR is treated like "no connection yet". Any other accept error ends the wait, and
            // the listener closes with its parameter.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                std::this_thread::sleep_for(accept_poll_interval);
                continue;
            }
            return Error::from_syscall("accept4", "sign-in listener", errno);
        }
        auto query = request_query(read_request(connection.get()));
        if (is_signin_redirect(query)) {
            send_all(connection.get(), signin_page_answer(query));
            // The query is returned as received, still percent-encoded.
            return query;
        }
        send_all(connection.get(), signin_not_found_answer);
    }
}

}
