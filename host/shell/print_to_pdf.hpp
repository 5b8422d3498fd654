#pragma once

#include "result.hpp"

#include <functional>
#include <string>

typedef struct _GtkPageSetup GtkPageSetup;
typedef struct _GtkPrintSettings GtkPrintSettings;
typedef struct _WebKitWebView WebKitWebView;

namespace velmar::shell {

// A portrait page of the given paper with no margins (the page lays out its own), and
// print settings naming the same paper. The caller owns both.
GtkPageSetup* edge_to_edge_page_setup(double width_pt, double height_pt);
GtkPrintSettings* edge_to_edge_print_settings(double width_pt, double height_pt);

// Prints the page of `view` to a PDF file without a dialog. `done` runs on the GTK
// main loop when the print backend has finished or failed.
void print_web_view_to_pdf(WebKitWebView* view, double width_pt, double height_pt, std::string const& path,
    std::function<void(Result<void>)> done);

}
