#pragma once

#include "../result.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace velmar {

// What a later launch hands to the running copy.
struct HandOver {
    std::vector<std::string> arguments; // including the program path first
    std::string working_directory;
};

// The folder holding the per-user lock and socket: $XDG_RUNTIME_DIR, else a private
// 0700 folder in the temporary directory.
Result<std::string> single_instance_directory();

// The single-instance guard of the first copy: holds the lock for the life of the
// process and serves hand-overs on a background thread.
class InstanceServer {
public:
    ~InstanceServer();

    // Becomes the first copy, or answers null when another copy holds the lock.
    static Result<std::unique_ptr<InstanceServer>> try_acquire(std::string const& directory, std::string const& app_id);

    // Starts accepting hand-overs; `on_hand_over` runs on the server's thread.
    void start(std::function<void(HandOver)> on_hand_over);

private:
    InstanceServer(int lock_fd, int listen_fd, std::string socket_path);
    void serve();

    int m_lock_fd;
    int m_listen_fd;
    int m_wake_pipe[2] { -1, -1 };
    std::string m_socket_path;
    std::function<void(HandOver)> m_on_hand_over;
    std::thread m_thread;
};

// A later launch passes its arguments and working directory to the running copy.
// Relative thesis paths are made absolute first, since the running copy has another
// working directory. Gives up after `timeout`, so a stuck first copy never keeps the
// second launch alive.
Result<void> hand_over_to_running_copy(std::string const& directory, std::string const& app_id, HandOver const& hand_over,
    std::chrono::milliseconds timeout);

// Exposed for tests.
std::string encode_hand_over(HandOver const& hand_over);
Result<HandOver> decode_hand_over(std::string const& text);

}
