#include "single_instance.hpp"

#include "../json.hpp"
#include "../text/utf8.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velmar {

static constexpr std::size_t max_message_size = 1 << 20;
static constexpr int read_timeout_ms = 2000;

Result<std::string> single_instance_directory()
{
    if (char const* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat info { };
        if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode))
            return std::string(runtime);
    }
    char const* tmp = std::getenv("TMPDIR");
    std::string directory = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmar-" + std::to_string(::getuid());
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST)
        return Error::from_syscall("mkdir", directory, errno);
    struct stat info { };
    if (::lstat(directory.c_str(), &info) != 0)
        return Error::from_syscall("lstat", directory, errno);
    // Someone else's folder, or one others can write, could be used to intercept files.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return Error { directory + ": not a private folder of this user" };
    return directory;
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

static Result<sockaddr_un> socket_address(std::string const& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return Error { path + ": socket path too long" };
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

InstanceServer::InstanceServer(int lock_fd, int listen_fd, std::string socket_path)
    : m_lock_fd(lock_fd)
    , m_listen_fd(listen_fd)
    , m_socket_path(std::move(socket_path))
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
    ::unlink(m_socket_path.c_str());
    ::close(m_lock_fd);
}

Result<std::unique_ptr<InstanceServer>> InstanceServer::try_acquire(std::string const& directory, std::string const& app_id)
{
    std::string lock_path = directory + "/" + app_id + ".lock";
    std::string socket_path = directory + "/" + app_id + ".sock";
    int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd < 0)
        return Error::from_syscall("open", lock_path, errno);
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        ::close(lock_fd);
        if (error == EWOULDBLOCK)
            return std::unique_ptr<InstanceServer> {};
        return Error::from_syscall("flock", lock_path, error);
    }
    // We hold the lock, so any socket file left behind belongs to a copy that died.
    ::unlink(socket_path.c_str());
    auto address = socket_address(socket_path);
    if (address.is_error()) {
        ::close(lock_fd);
        return address.release_error();
    }
    int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd < 0) {
        int error = errno;
        ::close(lock_fd);
        return Error::from_syscall("socket", "AF_UNIX", error);
    }
    mode_t old_mask = ::umask(0077);
    int bound = ::bind(listen_fd, reinterpret_cast<sockaddr const*>(&address.value()), sizeof(sockaddr_un));
    ::umask(old_mask);
    char const* failed_call = bound != 0 ? "bind" : ::listen(listen_fd, 8) != 0 ? "listen"
                                                                                : nullptr;
    if (failed_call) {
        int error = errno;
        ::close(listen_fd);
        ::close(lock_fd);
        return Error::from_syscall(failed_call, socket_path, error);
    }
    return std::unique_ptr<InstanceServer>(new InstanceServer(lock_fd, listen_fd, socket_path));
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

static bool peer_is_same_user(int fd)
{
    ucred credentials {};
    socklen_t size = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::getuid();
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

Result<void> hand_over_to_running_copy(std::string const& directory, std::string const& app_id, HandOver const& hand_over,
    std::chrono::milliseconds timeout)
{
    HandOver absolute = hand_over;
    for (std::size_t i = 1; i < absolute.arguments.size(); ++i)
        absolute.arguments[i] = absolute_path(absolute.arguments[i], hand_over.working_directory);

    std::string const socket_path = directory + "/" + app_id + ".sock";
    auto address = TRY(socket_address(socket_path));
    auto deadline = std::chrono::steady_clock::now() + timeout;
    auto remaining_ms = [&] {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        return static_cast<int>(left < 0 ? 0 : left);
    };

    // The first copy may hold the lock but not be listening yet: retry briefly.
    int fd = -1;
    while (true) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return Error::from_syscall("socket", "AF_UNIX", errno);
        if (::connect(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address) == 0)
            break;
        int error = errno;
        ::close(fd);
        if (remaining_ms() == 0)
            return Error::from_syscall("connect", socket_path, error);
        ::usleep(20'000);
    }

    std::string message = encode_hand_over(absolute);
    std::size_t sent = 0;
    while (sent < message.size()) {
        pollfd wait { fd, POLLOUT, 0 };
        if (::poll(&wait, 1, remaining_ms()) <= 0) {
            ::close(fd);
            return Error { "hand-over: timeout", ErrorCode::Timeout };
        }
        ssize_t count = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            int error = errno;
            ::close(fd);
            return Error::from_syscall("send", socket_path, error);
        }
        sent += static_cast<std::size_t>(count);
    }
    pollfd wait { fd, POLLIN, 0 };
    char ack[8] {};
    bool acknowledged = ::poll(&wait, 1, remaining_ms()) > 0 && ::read(fd, ack, sizeof ack) > 0 && ack[0] == 'o';
    ::close(fd);
    if (!acknowledged)
        return Error { "hand-over: no answer from the running copy", ErrorCode::Timeout };
    return {};
}

}
