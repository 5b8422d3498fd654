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

Result<void> CommandRegistry::run_on_queue(std::initializer_list<std::string_view> names, SerialQueue& queue)
{
    for (auto name : names) {
        auto it = m_commands.find(name);
        if (it == m_commands.end() || !it->second.sync)
            return Error { "command `" + std::string(name) + "` is not a registered synchronous command" };
        it->second.queue = &queue;
    }
    return {};
}

bool CommandRegistry::contains(std::string_view name) const
{
    return m_commands.find(name) != m_commands.end();
}

static std::string describe_exception(std::string const& name, char const* what)
{
    return "command `" + name + "` failed: " + what;
}

// Shared by every copy of one call's Reply. It answers at most once, so a handler that
// throws after replying, or replies twice, cannot answer the page twice; and when the
// last copy goes away unanswered (a task dropped or thrown out of its worker), it answers
// with an error, so the page's promise never stays pending.
class ReplyOnce {
public:
    ReplyOnce(std::string command, Reply reply)
        : m_command(std::move(command))
        , m_reply(std::move(reply))
    {
    }

    ReplyOnce(ReplyOnce const&) = delete;
    ReplyOnce& operator=(ReplyOnce const&) = delete;

    ~ReplyOnce()
    {
        if (m_answered.load())
            return;
        // Destroyed while an exception is being handled: the task that held the reply
        // threw, and its text is the best answer.
        try {
            if (auto current = std::current_exception())
                std::rethrow_exception(current);
            answer(Error { "command `" + m_command + "` ended without an answer" });
        } catch (std::exception const& error) {
            answer(Error { describe_exception(m_command, error.what()) });
        } catch (...) {
            answer(Error { describe_exception(m_command, "unknown exception") });
        }
    }

    void answer(Result<Json> result)
    {
        if (!m_answered.exchange(true))
            m_reply(std::move(result));
    }

private:
    std::string m_command;
    Reply m_reply;
    std::atomic<bool> m_answered { false };
};

static Reply answer_once(std::string const& command, Reply reply)
{
    auto once = std::make_shared<ReplyOnce>(command, std::move(reply));
    return [once](Result<Json> result) { once->answer(std::move(result)); };
}

void CommandRegistry::invoke(std::string const& name, Json arguments, Reply raw_reply) const
{
    Reply reply = answer_once(name, std::move(raw_reply));
    auto it = m_commands.find(name);
    if (it == m_commands.end()) {
        reply(Error { "command `" + name + "` not found", ErrorCode::NotFound });
        return;
    }
    if (!arguments.is_object()) {
        reply(Error { "invalid args for command `" + name + "`: expected an object", ErrorCode::InvalidArgs });
        return;
    }
    CommandArgs args(name, std::move(arguments));
    if (it->second.queue) {
        it->second.queue->run([name, command = it->second.sync, args = std::move(args), reply] {
            try {
                reply(command(args));
            } catch (std::exception const& error) {
                reply(Error { describe_exception(name, error.what()) });
            } catch (...) {
                reply(Error { describe_exception(name, "unknown exception") });
            }
        });
        return;
    }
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
