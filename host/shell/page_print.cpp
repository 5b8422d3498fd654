// "print_dialog": the print dialog for the page as it is. window.print() would open it on
// the default paper with the printer's margins, which the typeset pages (each exactly the
// size of the thesis paper) overflow onto a second sheet; here it opens on the thesis
// paper, edge to edge, and the student can still change anything in it.
#include "app_shell.hpp"
#include "print/print_wait.hpp"
#include "print_to_pdf.hpp"

#include <optional>
#include <webkit2/webkit2.h>

namespace velmar::shell {

namespace {

// Lives from the dialog's "Print" until the operation's "finished" signal, which also
// follows "failed": the answer is given there, once.
struct DialogPrint {
    Reply reply;
    std::optional<std::string> failure;
};

Error print_failed(std::string const& why)
{
    return Error { "print failed: " + why, ErrorCode::Io };
}

void answer_when_finished(WebKitPrintOperation* operation, Reply reply)
{
    auto* job = new DialogPrint { std::move(reply), std::nullopt };
    g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer data) {
        static_cast<DialogPrint*>(data)->failure = error ? error->message : "unknown error";
    }),
        job);
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* finished, gpointer data) {
        auto* job = static_cast<DialogPrint*>(data);
        if (job->failure)
            job->reply(print_failed(*job->failure));
        else
            job->reply(Json("printed"));
        delete job;
        g_object_unref(finished);
    }),
        job);
}

}

Result<void> register_page_print(CommandRegistry& registry, AppShell& shell)
{
    return registry.add_async("print_dialog", [&shell](CommandArgs const& args, Reply reply) {
        auto width_pt = print::read_page_side(args, "widthPt");
        auto height_pt = print::read_page_side(args, "heightPt");
        if (width_pt.is_error() || height_pt.is_error())
            return reply(width_pt.is_error() ? width_pt.release_error() : height_pt.release_error());
        WebKitWebView* view = shell.web_view();
        if (!view)
            return reply(Error { "finestra mancante", ErrorCode::Unsupported });

        // Tests name the file the dialog would have chosen: the page goes there without a dialog.
        Json answer;
        if (take_queued_answer(shell, answer)) {
            if (!answer.is_string())
                return reply(Json("cancelled"));
            print_web_view_to_pdf(view, width_pt.value(), height_pt.value(), answer.get<std::string>(),
                [reply](Result<void> printed) {
                    if (printed.is_error())
                        reply(print_failed(printed.error().message));
                    else
                        reply(Json("printed"));
                });
            return;
        }

        WebKitPrintOperation* operation = webkit_print_operation_new(view);
        GtkPageSetup* setup = edge_to_edge_page_setup(width_pt.value(), height_pt.value());
        webkit_print_operation_set_page_setup(operation, setup);
        g_object_unref(setup);
        GtkPrintSettings* settings = edge_to_edge_print_settings(width_pt.value(), height_pt.value());
        webkit_print_operation_set_print_settings(operation, settings);
        g_object_unref(settings);
        GtkWidget* window = shell.window();
        // The dialog runs its own loop; printing goes on after it closes, and the page
        // learns how it ended.
        if (webkit_print_operation_run_dialog(operation, window ? GTK_WINDOW(window) : nullptr) == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
            answer_when_finished(operation, std::move(reply));
            return;
        }
        g_object_unref(operation);
        reply(Json("cancelled"));
    });
}

}
