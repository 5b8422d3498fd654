#include "print_to_pdf.hpp"

#include <cmath>

#include <gtk/gtk.h>
#include <optional>
#include <webkit2/webkit2.h>

namespace velmar::shell {

// A standard paper when the size is one (within half a point), else a custom one. WebKitGTK
// lays the page out on the default paper when given a custom size it cannot carry across
// to its web process, and then scales that layout onto the real page.
static GtkPaperSize* paper_size_for(double width_pt, double height_pt)
{
    GList* papers = gtk_paper_size_get_paper_sizes(FALSE);
    GtkPaperSize* found = nullptr;
    for (GList* item = papers; item; item = item->next) {
        auto* paper = static_cast<GtkPaperSize*>(item->data);
        if (!found && std::abs(gtk_paper_size_get_width(paper, GTK_UNIT_POINTS) - width_pt) <= 0.5
            && std::abs(gtk_paper_size_get_height(paper, GTK_UNIT_POINTS) - height_pt) <= 0.5)
            found = gtk_paper_size_copy(paper);
    }
    g_list_free_full(papers, reinterpret_cast<GDestroyNotify>(gtk_paper_size_free));
    return found ? found : gtk_paper_size_new_custom("velmar-page", "Velmar", width_pt, height_pt, GTK_UNIT_POINTS);
}

namespace {

// Lives from the start of the print until its "finished" signal.
struct PrintJob {
    std::function<void(Result<void>)> done;
    std::optional<std::string> failure;
};

void on_print_failed(WebKitPrintOperation*, GError* error, gpointer data)
{
    static_cast<PrintJob*>(data)->failure = error ? error->message : "print failed";
}

// Emitted after "failed" too, so the answer is given here, once.
void on_print_finished(WebKitPrintOperation* operation, gpointer data)
{
    auto* job = static_cast<PrintJob*>(data);
    if (job->failure)
        job->done(Error { *job->failure, ErrorCode::Io });
    else
        job->done({});
    delete job;
    g_object_unref(operation);
}

}

GtkPageSetup* edge_to_edge_page_setup(double width_pt, double height_pt)
{
    GtkPaperSize* paper = paper_size_for(width_pt, height_pt);
    GtkPageSetup* setup = gtk_page_setup_new();
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_page_setup_set_paper_size(setup, paper);
    gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_POINTS);
    gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_POINTS);
    gtk_paper_size_free(paper);
    return setup;
}

// WebKit lays a printed document out at least 1.25 CSS px per point of paper width and
// fits the document's width to the paper: a document exactly as wide as the paper prints
// at its true size, at scale 1. A sheet then holds floor(width × paper ratio) CSS px, so a
// page as tall as the paper must leave a pixel or two to stay on one sheet. The print
// tests measure both.
GtkPrintSettings* edge_to_edge_print_settings(double width_pt, double height_pt)
{
    GtkPrintSettings* settings = gtk_print_settings_new();
    GtkPaperSize* paper = paper_size_for(width_pt, height_pt);
    gtk_print_settings_set_paper_size(settings, paper);
    gtk_print_settings_set_orientation(settings, GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_paper_size_free(paper);
    return settings;
}

void print_web_view_to_pdf(WebKitWebView* view, double width_pt, double height_pt, std::string const& path,
    std::function<void(Result<void>)> done)
{
    if (!view) {
        done(Error { "finestra mancante", ErrorCode::Unsupported });
        return;
    }
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (!uri) {
        std::string message = error->message;
        g_error_free(error);
        done(Error { std::move(message) });
        return;
    }

    // The file printer writes a PDF to the output URI, with no dialog.
    GtkPrintSettings* settings = edge_to_edge_print_settings(width_pt, height_pt);
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    GtkPageSetup* setup = edge_to_edge_page_setup(width_pt, height_pt);

    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    webkit_print_operation_set_print_settings(operation, settings);
    webkit_print_operation_set_page_setup(operation, setup);
    g_object_unref(settings);
    g_object_unref(setup);

    auto* job = new PrintJob { std::move(done), std::nullopt };
    g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), job);
    g_signal_connect(operation, "finished", G_CALLBACK(on_print_finished), job);
    webkit_print_operation_print(operation);
}

}
