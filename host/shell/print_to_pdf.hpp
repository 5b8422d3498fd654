#pragma once

#include "result.hpp"

#include <functional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;

namespace velmar::shell {

// Prints the page of `view` to a PDF file without a dialog. `done` runs on the GTK
// main loop when the print backend has finished or failed.
void print_web_view_to_pdf(WebKitWebView* view, double width_pt, double height_pt, std::string const& path,
    std::function<void(Result<void>)> done);

}
