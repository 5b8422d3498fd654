#pragma once

#include "platform.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace velmar::testing {

// A Platform without a window: posted work is queued and run by the test's own
// "event loop" (run_posted / wait_and_run), and events are recorded.
class FakePlatform final : public Platform {
public:
    struct Event {
        std::string name;
        Json payload;
    };

    void post_to_ui(std::function<void()> work) override;
    void emit_event(std::string const& name, Json const& payload) override;
    void request_exit(int code) override;
    void present_main_window() override;
    void print_page_to_pdf(double width_pt, double height_pt, std::string const& path,
        std::function<void(Result<void>)> done) override;

    // Runs posted work until `done` is true or the timeout passes; answers `done()`.
    bool run_until(std::function<bool()> done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

    std::vector<Event> events;
    std::vector<int> exit_requests;
    int presented { 0 };
    std::function<void(double, double, std::string const&, std::function<void(Result<void>)>)> printer;

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_queue;
};

}
