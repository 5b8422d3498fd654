/*
 * Each run call appends to one deque, and only a call made while idle schedules a drain on the
 * pool. The drain pops tasks under the mutex until the deque is empty, so at most one drain runs
 * at a time.
 */
#include "serial_queue.hpp"

#include <cstdio>
#include <exception>

namespace velmar {

void SerialQueue::run(std::function<void()> task)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(task));
    if (m_draining)
        return;
    m_draining = true;
    m_pool.run([this] { drain(); });
}

void SerialQueue::drain()
{
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_mutex);
            // The flag is cleared under the same lock as the emptiness check, so a task queued
            // right after is never stranded.
            if (m_queue.empty()) {
                m_draining = false;
                return;
            }
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // A throwing task must not stop the queue; its reply answers by itself.
        try {
            task();
        } catch (std::exception const& error) {
            std::fprintf(stderr, "velmar: queued task failed: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "velmar: queued task failed\n");
        }
    }
}

}
