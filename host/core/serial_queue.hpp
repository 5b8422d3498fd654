#pragma once

#include "task_pool.hpp"

#include <deque>
#include <functional>
#include <mutex>

namespace velmar {

// Runs tasks one after another, in the order given, on the task pool's threads. File
// commands go through one queue, so two writes of one file land in the order the page
// sent them while the event-loop thread stays free.
class SerialQueue {
public:
    explicit SerialQueue(TaskPool& pool)
        : m_pool(pool)
    {
    }

    SerialQueue(SerialQueue const&) = delete;
    SerialQueue& operator=(SerialQueue const&) = delete;

    void run(std::function<void()> task);

private:
    void drain();

    TaskPool& m_pool;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue;
    bool m_draining { false };
};

}
