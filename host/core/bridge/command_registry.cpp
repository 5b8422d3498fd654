#include "command_registry.hpp"

#include <atomic>
#include <exception>
#include <memory>

namespace velmar {

Result<void> CommandRegistry::insert(std::string name, Entry entry)
{
    if (m_commands.contains(name))
        return Error { "command `" + name + "` registered twice" };
    m_commands.emplace(std::move(name), std::move(entry));
    return {};
}

Result<void> CommandRegistry::add(std::string name, SyncCommand command)
{
    return insert(std::move(name), Entry { std::move(command), nullptr });
}

Result<void> CommandRegistry::add_async(std::string name, AsyncCommand command)
{
    return insert(std::move(name), Entry { nullptr, std::move(command) });
}

bool CommandRegistry::contains(std::string_view name) const
{
    return m_commands.find(name) != m_commands.end();
}

static std::string describe_exception(std::string const& name, char const* what)
{
    return "command `" + name + "` failed: " + what;
}

// A reply that answers at most once, so a handler that throws after replying, or
// replies twice, cannot answer the page twice.
static Reply answer_once(Reply reply)
{
    auto answered = std::make_shared<std::atomic<bool>>(false);
    return [answered, reply = std::move(reply)](Result<Json> result) {
        if (!answered->exchange(true))
            reply(std::move(result));
    };
}

void CommandRegistry::invoke(std::string const& name, Json arguments, Reply raw_reply) const
{
    Reply reply = answer_once(std::move(raw_reply));
    auto it = m_commands.find(name);
    if (it == m_commands.end()) {
        reply(Error { "command `" + name + "` not found" });
        return;
    }
    if (!arguments.is_object()) {
        reply(Error { "invalid args for command `" + name + "`: expected an object" });
        return;
    }
    CommandArgs args(name, std::move(arguments));
    try {
        if (it->second.sync)
            reply(it->second.sync(args));
        else
            it->second.async(args, reply);
    } catch (std::exception const& error) {
        reply(Error { describe_exception(name, error.what()) });
    } catch (...) {
        reply(Error { describe_exception(name, "unknown exception") });
    }
}

}
