#pragma once

#include "json.hpp"
#include "result.hpp"

#include <functional>
#include <string>

namespace velmar {

// Everything the core needs from the window system. The GTK implementation lives in
// host/shell; tests use a fake, so commands run without a window.
class Platform {
public:
    virtual ~Platform() = default;

    // Runs `work` on the event-loop thread. Callable from any thread.
    virtual void post_to_ui(std::function<void()> work) = 0;

    // Sends a host event to every listener of the page. Called on the event-loop
    // thread; a failure of the event machinery is dropped, never reported.
    virtual void emit_event(std::string const& name, Json const& payload) = 0;

    // Asks the event loop to end; the process then exits with `code`.
    virtual void request_exit(int code) = 0;

    // Restores the main window if it is minimised and gives it the input focus.
    virtual void present_main_window() = 0;

    // Prints the page shown in the main window to a PDF file at `path`, without a
    // dialog, on a page of the given size in points with zero margins. `done` runs on
    // the event-loop thread once the print backend has finished or failed.
    virtual void print_page_to_pdf(double width_pt, double height_pt, std::string const& path,
        std::function<void(Result<void>)> done)
        = 0;
};

}
