/*
 * Runs closures on detached worker threads started on demand up to a cap, which retire after a
 * long idle wait; TaskLane adds a per-kind cap on top. The queue and all pool counters sit under
 * m_mutex: m_wake wakes idle workers for new work or shutdown, and m_idle signals both a drained
 * pool and a worker leaving. run queues a task and then spawns or wakes a worker, worker_loop runs
 * tasks with the lock released, and the destructor waits until no worker is left.
 */
#include "task_pool.hpp"

#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

namespace velmar {

static constexpr auto idle_retire_after = std::chrono::seconds(30);

// A cap of zero becomes one, so a queued task always gets a worker.
TaskPool::TaskPool(std::size_t max_workers)
    : m_max_workers(max_workers == 0 ? 1 : max_workers)
{
}

TaskPool::~TaskPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    std::unique_lock lock(m_mutex);
    // Workers keep taking queued tasks while stopping and leave only once the queue is empty, so
    // this also waits for the backlog; the detached threads use this object, so it must outlive
    // them.
    m_idle.wait(lock, [this] { return m_live_workers == 0; });
}

void TaskPool::run(std::function<void()> task)
{
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(task));
    // Example: with 2 idle workers and the queue now at 3 tasks, a new worker starts if under the
    // cap; with 3 idle and 1 queued, one sleeper is woken. The count rises here, under the lock,
    // so the destructor already waits for the new thread.
    if (m_idle_workers < m_queue.size() && m_live_workers < m_max_workers) {
        ++m_live_workers;
        std::thread([this] { worker_loop(); }).detach();
    } else {
        m_wake.notify_one();
    }
}

void TaskPool::wait_idle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && m_running == 0; });
}

void TaskPool::worker_loop()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        ++m_idle_workers;
        bool has_work = m_wake.wait_for(lock, idle_retire_after, [this] { return m_stopping || !m_queue.empty(); });
        --m_idle_workers;
        // Stopping alone does not end the loop while tasks remain queued.
        if (m_stopping && m_queue.empty())
            break;
        if (!has_work)
            break; // idle long enough: retire

        auto task = std::move(m_queue.front());
        m_queue.pop_front();
        ++m_running;
        lock.unlock();
        // A throwing task is destroyed inside the handler: whatever it owns (a command's
        // reply) then still sees the exception and can answer with its text.
        try {
            task();
            task = nullptr;
        } catch (std::exception const& error) {
            std::fprintf(stderr, "velmar: background task failed: %s\n", error.what());
            task = nullptr;
        } catch (...) {
            std::fprintf(stderr, "velmar: background task failed\n");
            task = nullptr;
        }
        lock.lock();
        --m_running;
        if (m_queue.empty() && m_running == 0)
            m_idle.notify_all();
    }
    --m_live_workers;
    m_idle.notify_all();
}

struct TaskLane::Shared {
    Shared(TaskPool& lane_pool, std::size_t lane_limit)
        : pool(lane_pool)
        , limit(lane_limit)
    {
    }

    TaskPool& pool;
    std::size_t limit;
    std::mutex mutex;
    std::deque<std::function<void()>> waiting;
    std::size_t running { 0 };
};

TaskLane::TaskLane(TaskPool& pool, std::size_t limit)
    : m_shared(std::make_shared<Shared>(pool, limit == 0 ? 1 : limit))
{
}

void TaskLane::run(std::function<void()> task)
{
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->running >= m_shared->limit) {
            m_shared->waiting.push_back(std::move(task));
            return;
        }
        ++m_shared->running;
    }
    start(m_shared, std::move(task));
}

void TaskLane::start(std::shared_ptr<Shared> const& shared, std::function<void()> task)
{
    shared->pool.run([shared, task = std::move(task)] {
        // Passes the lane's place on when the task ends, also by an exception: the next
        // waiting task, if any, takes it over.
        struct PlaceKeeper {
            std::shared_ptr<Shared> const& shared;
            ~PlaceKeeper()
            {
                std::function<void()> next;
                {
                    std::lock_guard lock(shared->mutex);
                    // With tasks waiting, the slot passes straight on and running stays the same:
                    // with limit 2, a third task waits and starts when one of the first two ends.
                    if (shared->waiting.empty()) {
                        --shared->running;
                        return;
                    }
                    next = std::move(shared->waiting.front());
                    shared->waiting.pop_front();
                }
                start(shared, std::move(next));
            }
        } keeper { shared };
        task();
    });
}

}
