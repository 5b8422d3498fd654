#pragma once

#include "../result.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace velmar {

// What a later launch hands to the running copy.
struct HandOver {
    std::vector<std::string> arguments; // including the program path first
    std::string working_directory;
};

// The name of the single-instance guard: an abstract local socket name (no file, so a
// copy that died leaves nothing behind), keyed by the user and the application-data
// folder, so every launch of that user finds it whatever XDG_RUNTIME_DIR or TMPDIR say.
// Copies with different data folders share nothing and do not meet.
std::string single_instance_name(std::string const& app_id, uid_t user, std::string const& data_folder);

// The single-instance guard of the first copy: holds the name for the life of the
// process and serves hand-overs on a background thread.
class InstanceServer {
public:
    ~InstanceServer();
    InstanceServer(InstanceServer const&) = delete;
    InstanceServer& operator=(InstanceServer const&) = delete;

    // Becomes the first copy, or answers null when another process holds the name.
    static Result<std::unique_ptr<InstanceServer>> try_acquire(std::string const& name);

    // Starts accepting hand-overs; `on_hand_over` runs on the server's thread.
    void start(std::function<void(HandOver)> on_hand_over);

private:
    explicit InstanceServer(int listen_fd);
    void serve();

    int m_listen_fd;
    int m_wake_pipe[2] { -1, -1 };
    std::function<void(HandOver)> m_on_hand_over;
    std::thread m_thread;
};

// A later launch passes its arguments and working directory to the running copy.
// Relative thesis paths are made absolute first, since the running copy has another
// working directory. Only a copy of the same user is told anything (a name held by
// another user fails with ErrorCode::Permission). Gives up after `timeout`, so a stuck
// first copy never keeps the second launch alive.
Result<void> hand_over_to_running_copy(std::string const& name, HandOver const& hand_over, std::chrono::milliseconds timeout);

// The start-up step's outcome for this launch.
struct InstanceClaim {
    enum class Outcome {
        First,      // this launch is the first copy and holds `server`
        HandedOver, // the running copy took the arguments: this launch ends
        NotReached, // a copy of this user runs but did not answer (`problem`): this launch ends
        Unguarded,  // no guard can be had (`problem`): this launch starts without one
    };
    Outcome outcome { Outcome::Unguarded };
    std::unique_ptr<InstanceServer> server;
    std::optional<Error> problem;
};
InstanceClaim claim_single_instance(std::string const& app_id, HandOver const& hand_over, std::chrono::milliseconds timeout);

// Exposed for tests.
std::string encode_hand_over(HandOver const& hand_over);
Result<HandOver> decode_hand_over(std::string const& text);

}
