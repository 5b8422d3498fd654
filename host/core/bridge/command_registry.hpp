#pragma once

#include "../json.hpp"
#include "../result.hpp"
#include "../serial_queue.hpp"
#include "command_args.hpp"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace velmar {

// Called with the command's answer, from any thread. The registry makes every call
// answer exactly once: later answers are ignored, and a Reply whose last copy is
// destroyed unanswered answers with an error by itself.
using Reply = std::function<void(Result<Json>)>;

// Runs to completion on the event-loop thread.
using SyncCommand = std::function<Result<Json>(CommandArgs const&)>;

// Starts on the event-loop thread and answers later through `reply`, usually from a
// TaskPool worker; the dispatcher carries the answer back to the event loop.
using AsyncCommand = std::function<void(CommandArgs const&, Reply reply)>;

class CommandRegistry {
public:
    // Registering a name twice is a programming error and reported as one.
    Result<void> add(std::string name, SyncCommand command);
    Result<void> add_async(std::string name, AsyncCommand command);

    bool contains(std::string_view name) const;

    // Runs the named synchronous commands on `queue` instead of the event-loop thread
    // (file reads and writes that may take seconds). Unknown or asynchronous names are
    // an error.
    Result<void> run_on_queue(std::initializer_list<std::string_view> names, SerialQueue& queue);

    // Runs the named command. Unknown names, argument errors and exceptions thrown by a
    // handler all end as an error reply; the host never crashes on a bad call.
    void invoke(std::string const& name, Json arguments, Reply reply) const;

private:
    struct Entry {
        SyncCommand sync;
        AsyncCommand async;
        SerialQueue* queue { nullptr };
    };
    Result<void> insert(std::string name, Entry entry);

    std::map<std::string, Entry, std::less<>> m_commands;
};

}
