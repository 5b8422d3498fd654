#pragma once

#include "../platform.hpp"
#include "../serial_queue.hpp"
#include "command_args.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velmar {

// Large values between page and host travel as raw bytes instead of Base64 inside JSON:
// the page POSTs the bytes to velmar://app/.bridge/<command> on the app's own scheme,
// with the command's small arguments as percent-encoded JSON in the header
// `X-Velmar-Args` and the per-start secret in `X-Velmar-Token`. The answer's body is the
// command's bytes; a failure answers an error status with {"code", "message"} as JSON.
// The header `X-Velmar-Length` gives the body's size: a body that arrives shorter or
// longer is refused before any command runs, so a lost body never empties a file.
//
// It is guarded like the JSON bridge: only POST, only with the secret that the app's top
// frame alone receives, and only from the app's own origin. WebKit sends no Origin header
// with the app's own requests to its scheme (the shell checks that the request comes from
// the window showing the app's page); an Origin that is present must be the app's. Another
// origin cannot send the secret's header at all: that needs a preflight, which is refused.
struct ByteRequest {
    std::string method;
    std::string path;
    std::string origin;
    std::string token;
    std::string args;
    std::string length;
    std::string body;
};

struct ByteAnswer {
    int status { 200 };
    std::string content_type;
    std::string body;
};

// A byte command: its JSON arguments and the request body in, the answer body out.
using ByteCommand = std::function<Result<std::string>(CommandArgs const& args, std::string body)>;

class ByteBridge {
public:
    static constexpr std::string_view path_prefix = "/.bridge/";

    ByteBridge(std::string secret, std::string origin, Platform& platform, SerialQueue& queue);

    // Registering a name twice is a programming error and reported as one.
    Result<void> add(std::string name, ByteCommand command);

    static bool is_bridge_path(std::string_view path) { return path.starts_with(path_prefix); }

    // Call on the event-loop thread. The command runs on the queue; `answer` is called
    // exactly once, on the event-loop thread (at once for a refused request).
    void dispatch(ByteRequest request, std::function<void(ByteAnswer)> answer) const;

private:
    std::string m_secret;
    std::string m_origin;
    Platform& m_platform;
    SerialQueue& m_queue;
    std::map<std::string, ByteCommand, std::less<>> m_commands;
};

// Decodes %XX escapes; nullopt for a broken escape.
std::optional<std::string> percent_decode(std::string_view text);

}
