#include "task_pool.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace velmar;

namespace {

// A lane runs at most its limit of tasks at once, in order, and a task that throws
// still hands its place to the next one.
TEST(TaskLane, RunsAtMostItsLimitAtOnceAndPassesThePlaceOnAfterAThrow)
{
    TaskPool pool;
    TaskLane lane(pool, 2);
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    int most_running = 0;
    int finished = 0;
    bool released = false;
    constexpr int tasks = 7;
    for (int i = 0; i < tasks; ++i) {
        lane.run([&, i] {
            std::unique_lock lock(mutex);
            ++running;
            most_running = std::max(most_running, running);
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
            --running;
            ++finished;
            changed.notify_all();
            if (i % 3 == 0)
                throw std::runtime_error("failed task");
        });
    }
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return running == 2; }));
        // Nothing more starts while both places are taken.
        EXPECT_FALSE(changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return running > 2; }));
        released = true;
        changed.notify_all();
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return finished == tasks; }));
    }
    pool.wait_idle();
    EXPECT_EQ(most_running, 2);
}

}
