#pragma once

#include "bridge/dispatcher.hpp"
#include "core_commands.hpp"
#include "fake_platform.hpp"
#include "host_context.hpp"
#include "task_pool.hpp"

#include <optional>

namespace velmar::testing {

// The whole core bridge without a window: every core command registered, calls sent
// as the page sends them (JSON text with the secret), answers awaited on the fake
// event loop.
class BridgeHarness {
public:
    static constexpr char const* secret = "test-secret";

    BridgeHarness();

    // Sends a raw message text; answers the page's view: JSON result text or error.
    Result<std::string> send(std::string const& message, std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Calls a command with the secret; the result parsed back from JSON.
    Result<Json> call(std::string const& command, Json arguments = Json::object(),
        std::chrono::milliseconds timeout = std::chrono::seconds(30));

    FakePlatform platform;
    TaskPool tasks;
    HostContext host { platform, tasks };
    CommandRegistry registry;
    Dispatcher dispatcher { registry, platform, secret };
};

}
