#pragma once

#include "bridge/dispatcher.hpp"
#include "fake_platform.hpp"
#include "host_context.hpp"
#include "net/network_commands.hpp"
#include "task_pool.hpp"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace velmar::testing {

// The network commands behind the real dispatcher, registered with test settings (the
// test CA, a loopback model hub, short print waits) on a fake event loop.
class NetworkHarness {
public:
    static constexpr char const* secret = "test-secret";

    explicit NetworkHarness(net::NetworkSettings settings);
    // Registers only what `register_commands` adds, on the same fake event loop.
    explicit NetworkHarness(std::function<Result<void>(CommandRegistry&, HostContext&)> const& register_commands);

    // Calls a command as the page does and waits for the answer on the fake event loop.
    Result<Json> call(std::string const& command, Json arguments, std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // Starts a call without waiting; `answer` is filled on the fake event loop.
    void start(std::string const& command, Json arguments, std::optional<Result<Json>>& answer);

    FakePlatform platform;
    TaskPool tasks;
    HostContext host { platform, tasks };
    CommandRegistry registry;
    Dispatcher dispatcher { registry, platform, secret };
};

// Sets an environment variable for the life of the object, then restores it.
class ScopedEnvironment {
public:
    ScopedEnvironment(char const* name, std::string const& value);
    ~ScopedEnvironment();
    ScopedEnvironment(ScopedEnvironment const&) = delete;
    ScopedEnvironment& operator=(ScopedEnvironment const&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

}
