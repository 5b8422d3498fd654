#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace velmar {

// The host's asynchronous runtime: a pool of blocking threads for commands that wait
// (network, downloads, the sign-in listener, print polling). It grows when every
// worker is busy, so a long wait never delays a short task, and idle workers retire.
class TaskPool {
public:
    explicit TaskPool(std::size_t max_workers = 64);
    ~TaskPool();

    TaskPool(TaskPool const&) = delete;
    TaskPool& operator=(TaskPool const&) = delete;

    void run(std::function<void()> task);

    // Blocks until every queued and running task has finished.
    void wait_idle();

private:
    void worker_loop();

    std::size_t m_max_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    std::size_t m_live_workers { 0 };
    std::size_t m_idle_workers { 0 };
    std::size_t m_running { 0 };
    bool m_stopping { false };
};

// One kind of task's share of the pool: at most `limit` of its tasks run at a time and
// the rest wait their turn in order, so one kind that hangs (a server that never
// answers) cannot take every worker from the others.
class TaskLane {
public:
    TaskLane(TaskPool& pool, std::size_t limit);

    void run(std::function<void()> task);

private:
    struct Shared;
    static void start(std::shared_ptr<Shared> const& shared, std::function<void()> task);

    std::shared_ptr<Shared> m_shared;
};

}
