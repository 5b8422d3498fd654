#pragma once

#include "../platform.hpp"
#include "command_registry.hpp"
#include "json_codec.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace velmar {

// Turns one raw bridge message from the page into a command call and carries the
// answer back to the event-loop thread.
//
// A message is the JSON text {"cmd": name, "args": {...}, "token": secret}. The token is
// the per-start secret that only the app's own top frame receives; a message without
// it is refused before any command runs.
class Dispatcher {
public:
    // The answer to the page: JSON text of the result, or an error text.
    using PageReply = std::function<void(Result<std::string>)>;

    Dispatcher(CommandRegistry const& registry, Platform& platform, std::string secret);

    // Call on the event-loop thread. `reply` is always called exactly once, on the
    // event-loop thread (directly for commands that finish at once).
    void dispatch(std::string_view message, PageReply reply) const;

private:
    CommandRegistry const& m_registry;
    Platform& m_platform;
    std::string m_secret;
    std::thread::id m_ui_thread;
};

}
