#pragma once

#include "app/open_files.hpp"
#include "platform.hpp"
#include "serial_queue.hpp"
#include "task_pool.hpp"

#include <atomic>
#include <string>

namespace velmar {

// Process-wide state shared by the command handlers.
struct HostContext {
    Platform& platform;
    TaskPool& tasks;
    // File reads and writes, one after another and off the event-loop thread.
    SerialQueue file_queue { tasks };
    PendingOpenFiles pending_open_files;
    std::atomic<bool> exit_confirmed { false };
    // Started with --automation: end-to-end tests drive the window.
    bool automation { false };
};

}
