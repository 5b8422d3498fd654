#include "fake_platform.hpp"

namespace velmar::testing {

void FakePlatform::post_to_ui(std::function<void()> work)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(work));
    }
    m_posted.notify_all();
}

void FakePlatform::emit_event(std::string const& name, Json const& payload)
{
    events.push_back({ name, payload });
}

void FakePlatform::request_exit(int code)
{
    exit_requests.push_back(code);
}

void FakePlatform::present_main_window()
{
    ++presented;
}

void FakePlatform::print_page_to_pdf(double width_pt, double height_pt, std::string const& path, std::function<void(Result<void>)> done)
{
    if (printer)
        printer(width_pt, height_pt, path, std::move(done));
    else
        done(Error { "unsupported" });
}

bool FakePlatform::run_until(std::function<bool()> done, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        std::function<void()> work;
        {
            std::unique_lock lock(m_mutex);
            if (!m_posted.wait_until(lock, deadline, [this] { return !m_queue.empty(); }))
                return done();
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        work();
    }
    return true;
}

}
