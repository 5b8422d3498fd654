#include "single_instance.hpp"

#include "../app_data.hpp"
#include "../files/file_descriptor.hpp"
#include "../json.hpp"
#include "../text/utf8.hpp"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmar {

static constexpr std::size_t max_message_size = 1 << 20;
static constexpr int read_timeout_ms = 2000;

std::string single_instance_name(std::string const& app_id, uid_t user, std::string const& data_folder)
{
    // FNV-1a: the folder only has to give a short, stable part of the name.
    std::uint64_t hash = 14695981039346656037ULL;
    for (char c : data_folder) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return app_id + "/" + std::to_string(user) + "/" + digits;
}

std::string encode_hand_over(HandOver const& hand_over)
{
    // Paths are bytes; JSON needs UTF-8. Repaired here, so dumping cannot fail.
    Json arguments = Json::array();
    for (auto const& argument : hand_over.arguments)
        arguments.push_back(to_valid_utf8(argument));
    Json message = { { "args", std::move(arguments) }, { "cwd", to_valid_utf8(hand_over.working_directory) } };
    return message.dump() + "\n";
}

Result<HandOver> decode_hand_over(std::string const& text)
{
    Json message = Json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object())
        return Error { "hand-over: not a JSON object" };
    HandOver hand_over;
    auto args = message.find("args");
    if (args == message.end() || !args->is_array())
        return Error { "hand-over: missing args" };
    for (auto const& argument : *args) {
        if (!argument.is_string())
            return Error { "hand-over: argument is not a string" };
        hand_over.arguments.push_back(argument.get<std::string>());
    }
    if (auto cwd = message.find("cwd"); cwd != message.end() && cwd->is_string())
        hand_over.working_directory = cwd->get<std::string>();
    return hand_over;
}

// An abstract socket address: a NUL byte, then the name (not NUL-terminated).
struct AbstractAddress {
    sockaddr_un address {};
    socklen_t length { 0 };
};

static Result<AbstractAddress> socket_address(std::string const& name)
{
    AbstractAddress abstract;
    abstract.address.sun_family = AF_UNIX;
    if (name.empty() || name.size() + 1 > sizeof(abstract.address.sun_path))
        return Error { name + ": socket name too long", ErrorCode::InvalidArgs };
    abstract.address.sun_path[0] = '\0';
    std::memcpy(abstract.address.sun_path + 1, name.data(), name.size());
    abstract.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return abstract;
}

InstanceServer::InstanceServer(int listen_fd)
    : m_listen_fd(listen_fd)
{
}

InstanceServer::~InstanceServer()
{
    if (m_thread.joinable()) {
        char byte = 0;
        [[maybe_unused]] auto written = ::write(m_wake_pipe[1], &byte, 1);
        m_thread.join();
    }
    for (int fd : m_wake_pipe) {
        if (fd >= 0)
            ::close(fd);
    }
    ::close(m_listen_fd);
}

Result<std::unique_ptr<InstanceServer>> InstanceServer::try_acquire(std::string const& name)
{
    auto address = TRY(socket_address(name));
    FileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener.is_open())
        return Error::from_syscall("socket", "AF_UNIX", errno);
    // Binding the name is the lock: only one process can hold it, and it is free again
    // the moment that process ends, however it ends.
    if (::bind(listener.get(), reinterpret_cast<sockaddr const*>(&address.address), address.length) != 0) {
        if (errno == EADDRINUSE)
            return std::unique_ptr<InstanceServer> {};
        return Error::from_syscall("bind", name, errno);
    }
    if (::listen(listener.get(), 8) != 0)
        return Error::from_syscall("listen", name, errno);
    return std::unique_ptr<InstanceServer>(new InstanceServer(listener.release()));
}

void InstanceServer::start(std::function<void(HandOver)> on_hand_over)
{
    m_on_hand_over = std::move(on_hand_over);
    if (::pipe2(m_wake_pipe, O_CLOEXEC) != 0)
        return;
    m_thread = std::thread([this] { serve(); });
}

// Reads one newline-terminated message, giving up after a short time so a client that
// connects and says nothing cannot stall later launches.
static std::optional<std::string> read_message(int fd)
{
    std::string message;
    char buffer[4096];
    while (message.size() < max_message_size) {
        pollfd wait { fd, POLLIN, 0 };
        if (::poll(&wait, 1, read_timeout_ms) <= 0)
            return std::nullopt;
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return std::nullopt;
        message.append(buffer, static_cast<std::size_t>(count));
        if (auto end = message.find('\n'); end != std::string::npos) {
            message.resize(end);
            return message;
        }
    }
    return std::nullopt;
}

static std::optional<uid_t> peer_user(int fd)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

static bool peer_is_same_user(int fd)
{
    return peer_user(fd) == ::getuid();
}

void InstanceServer::serve()
{
    while (true) {
        pollfd waits[2] = { { m_listen_fd, POLLIN, 0 }, { m_wake_pipe[0], POLLIN, 0 } };
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[1].revents != 0)
            return;
        int client = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        if (peer_is_same_user(client)) {
            if (auto message = read_message(client)) {
                if (auto hand_over = decode_hand_over(*message); !hand_over.is_error()) {
                    m_on_hand_over(std::move(hand_over).value());
                    static constexpr char ack[] = "ok\n";
                    [[maybe_unused]] auto written = ::send(client, ack, sizeof ack - 1, MSG_NOSIGNAL);
                }
            }
        }
        ::close(client);
    }
}

static std::string absolute_path(std::string const& path, std::string const& working_directory)
{
    if (path.empty() || path.front() == '/' || working_directory.empty())
        return path;
    return working_directory + "/" + path;
}

Result<void> hand_over_to_running_copy(std::string const& name, HandOver const& hand_over, std::chrono::milliseconds timeout)
{
    HandOver absolute = hand_over;
    for (std::size_t i = 1; i < absolute.arguments.size(); ++i)
        absolute.arguments[i] = absolute_path(absolute.arguments[i], hand_over.working_directory);

    auto address = TRY(socket_address(name));
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto remaining_ms = [&] {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        return static_cast<int>(left < 0 ? 0 : left);
    };

    // The first copy may hold the name but not be listening yet: retry briefly.
    FileDescriptor connection;
    while (true) {
        connection = FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!connection.is_open())
            return Error::from_syscall("socket", "AF_UNIX", errno);
        if (::connect(connection.get(), reinterpret_cast<sockaddr const*>(&address.address), address.length) == 0)
            break;
        int error = errno;
        connection = FileDescriptor();
        if (remaining_ms() == 0)
            return Error::from_syscall("connect", name, error);
        ::usleep(20'000);
    }
    // Paths and the working folder go only to a copy of this same user.
    if (!peer_is_same_user(connection.get()))
        return Error { "hand-over: the single-instance name is held by another user", ErrorCode::Permission };
    int const fd = connection.get();

    std::string message = encode_hand_over(absolute);
    std::size_t sent = 0;
    while (sent < message.size()) {
        pollfd wait { fd, POLLOUT, 0 };
        if (::poll(&wait, 1, remaining_ms()) <= 0)
            return Error { "hand-over: timeout", ErrorCode::Timeout };
        ssize_t count = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return Error::from_syscall("send", name, errno);
        sent += static_cast<std::size_t>(count);
    }
    pollfd wait { fd, POLLIN, 0 };
    char ack[8] {};
    bool acknowledged = ::poll(&wait, 1, remaining_ms()) > 0 && ::read(fd, ack, sizeof ack) > 0 && ack[0] == 'o';
    if (!acknowledged)
        return Error { "hand-over: no answer from the running copy", ErrorCode::Timeout };
    return {};
}

InstanceClaim claim_single_instance(std::string const& app_id, HandOver const& hand_over, std::chrono::milliseconds timeout)
{
    InstanceClaim claim;
    // Without a data folder the user alone keys the guard.
    auto folder = application_data_folder();
    auto const name = single_instance_name(app_id, ::getuid(), folder.is_error() ? std::string() : folder.value().string());
    auto acquired = InstanceServer::try_acquire(name);
    if (acquired.is_error()) {
        claim.problem = acquired.release_error();
        return claim;
    }
    if (acquired.value()) {
        claim.outcome = InstanceClaim::Outcome::First;
        claim.server = std::move(acquired).value();
        return claim;
    }
    auto sent = hand_over_to_running_copy(name, hand_over, timeout);
    if (!sent.is_error()) {
        claim.outcome = InstanceClaim::Outcome::HandedOver;
        return claim;
    }
    // A name another user took must not keep this user's program from starting.
    claim.outcome = sent.error().code == ErrorCode::Permission ? InstanceClaim::Outcome::Unguarded : InstanceClaim::Outcome::NotReached;
    claim.problem = sent.release_error();
    return claim;
}

}
