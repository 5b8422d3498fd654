// "print_dialog": the print dialog for the page as it is. window.print() would open it on
// the default paper with the printer's margins, which the typeset pages (each exactly the
// size of the thesis paper) overflow onto a second sheet; here it opens on the thesis
// paper, edge to edge, and the student can still change anything in it.
#include "app_shell.hpp"
#include "net/print_wait.hpp"
#include "print_to_pdf.hpp"

#include <webkit2/webkit2.h>

namespace velmar::shell {

namespace {

void release_when_finished(WebKitPrintOperation* operation)
{
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* finished, gpointer) {
        g_object_unref(finished);
    }), nullptr);
}

}

Result<void> register_page_print(CommandRegistry& registry, AppShell& shell)
{
    return registry.add("print_dialog", [&shell](CommandArgs const& args) -> Result<Json> {
        double width_pt = TRY(net::read_page_side(args, "widthPt"));
        double height_pt = TRY(net::read_page_side(args, "heightPt"));
        WebKitWebView* view = shell.web_view();
        if (!view)
            return Error { "finestra mancante" };

        // Tests name the file the dialog would have chosen: the page goes there without a dialog.
        Json answer;
        if (take_queued_answer(shell, answer)) {
            if (!answer.is_string())
                return Json("cancelled");
            print_web_view_to_pdf(view, width_pt, height_pt, answer.get<std::string>(), [](Result<void>) { });
            return Json("printed");
        }

        WebKitPrintOperation* operation = webkit_print_operation_new(view);
        GtkPageSetup* setup = edge_to_edge_page_setup(width_pt, height_pt);
        webkit_print_operation_set_page_setup(operation, setup);
        g_object_unref(setup);
        GtkPrintSettings* settings = edge_to_edge_print_settings(width_pt, height_pt);
        webkit_print_operation_set_print_settings(operation, settings);
        g_object_unref(settings);
        GtkWidget* window = shell.window();
        // The dialog runs its own loop; printing goes on after it closes.
        if (webkit_print_operation_run_dialog(operation, window ? GTK_WINDOW(window) : nullptr) == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
            release_when_finished(operation);
            return Json("printed");
        }
        g_object_unref(operation);
        return Json("cancelled");
    });
}

}
