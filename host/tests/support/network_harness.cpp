/*
 * Feeds commands to the dispatcher as JSON messages that carry the harness secret, and turns each
 * reply string or error into a Result<Json>; call spins the fake platform's loop until that reply
 * lands. ScopedEnvironment saves one environment variable, then restores it or unsets it on
 * destruction.
 */
#include "network_harness.hpp"

#include <stdexcept>

namespace velmar::testing {

NetworkHarness::NetworkHarness(net::NetworkSettings settings)
    : NetworkHarness([&settings](CommandRegistry& registry, HostContext& host) {
        return net::register_network_commands(registry, host, std::move(settings));
    })
{
}

NetworkHarness::NetworkHarness(std::function<Result<void>(CommandRegistry&, HostContext&)> const& register_commands)
{
    // A failed registration throws, so no harness exists with only part of its commands.
    if (auto registered = register_commands(registry, host); registered.is_error())
        throw std::runtime_error(registered.error().message);
}

void NetworkHarness::start(std::string const& command, Json arguments, std::optional<Result<Json>>& answer)
{
    Json message = { { "cmd", command }, { "args", std::move(arguments) }, { "token", secret } };
    // answer is captured by reference, so it must outlive the reply.
    dispatcher.dispatch(message.dump(), [&answer](Result<std::string> result) {
        if (result.is_error())
            answer.emplace(result.release_error());
        else
            answer.emplace(Json::parse(result.value()));
    });
}

Result<Json> NetworkHarness::call(std::string const& command, Json arguments, std::chrono::milliseconds timeout)
{
    std::optional<Result<Json>> answer;
    start(command, std::move(arguments), answer);
    if (!platform.run_until([&] { return answer.has_value(); }, timeout))
        return Error { "test harness: no answer within the timeout" };
    return std::move(*answer);
}

ScopedEnvironment::ScopedEnvironment(char const* name, std::string const& value)
    : m_name(name)
{
    if (char const* old = std::getenv(name))
        m_old = old;
    ::setenv(name, value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_old)
        ::setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

}
