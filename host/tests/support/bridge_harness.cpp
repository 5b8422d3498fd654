#include "bridge_harness.hpp"

#include <stdexcept>

namespace velmar::testing {

BridgeHarness::BridgeHarness()
{
    if (auto registered = register_core_commands(registry, host); registered.is_error())
        throw std::runtime_error(registered.error().message);
}

Result<std::string> BridgeHarness::send(std::string const& message, std::chrono::milliseconds timeout)
{
    std::optional<Result<std::string>> answer;
    dispatcher.dispatch(message, [&answer](Result<std::string> result) { answer.emplace(std::move(result)); });
    if (!platform.run_until([&] { return answer.has_value(); }, timeout))
        return Error { "test harness: no answer within the timeout" };
    return std::move(*answer);
}

Result<Json> BridgeHarness::call(std::string const& command, Json arguments, std::chrono::milliseconds timeout)
{
    Json message = { { "cmd", command }, { "args", std::move(arguments) }, { "token", secret } };
    auto answer = send(message.dump(), timeout);
    if (answer.is_error())
        return answer.release_error();
    return Json::parse(answer.value());
}

}
