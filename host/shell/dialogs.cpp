// Native dialogs and the opener, offered to the page as bridge commands.
#include "app_shell.hpp"

#include <deque>
#include <gio/gio.h>
#include <gtk/gtk.h>

namespace velmar::shell {

namespace {

// Test-only: answers for the next dialogs, so end-to-end tests never block on a
// native window. Off unless the app was started with --test-dialogs.
std::deque<Json> queued_answers;

}

bool take_queued_answer(AppShell const& shell, Json& answer)
{
    // Without --test-dialogs the queue is never consulted, so the caller goes on to show a real
    // dialog.
    if (!shell.options().test_dialogs)
        return false;
    // An empty queue still answers true, with null, so under test a dialog with no prepared answer
    // resolves as cancelled instead of opening a window.
    if (queued_answers.empty()) {
        answer = nullptr;
    } else {
        answer = std::move(queued_answers.front());
        queued_answers.pop_front();
    }
    return true;
}

namespace {

// A missing key or a value of another type gives an empty string, which every caller treats as
// "use the default".
std::string optional_text(CommandArgs const& args, char const* key)
{
    auto it = args.raw().find(key);
    return it != args.raw().end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a JSON true counts: a missing key, false, or a non-boolean such as the string "yes" all
// give false.
bool optional_flag(CommandArgs const& args, char const* key)
{
    auto it = args.raw().find(key);
    return it != args.raw().end() && it->is_boolean() && it->get<bool>();
}

// "pdf" becomes "*.[pP][dD][fF]", so filters match any letter case.
std::string case_insensitive_pattern(std::string const& extension)
{
    // Letters become bracket pairs and other characters are copied, so "tar.gz" gives
    // "*.[tT][aA][rR].[gG][zZ]".
    std::string pattern = "*.";
    for (char c : extension) {
        if (g_ascii_isalpha(c)) {
            pattern += '[';
            pattern += g_ascii_tolower(c);
            pattern += g_ascii_toupper(c);
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            // A glob metacharacter would break the bracket pattern, so the whole extension falls
            // back to "*", matching every file; for example "p?f" gives "*".
            return "*";
        } else {
            pattern += c;
        }
    }
    return pattern;
}

// Each object in "filters" becomes one filter, in array order, named by its "name" (empty when
// absent), with one pattern per string extension. Non-object entries and non-string extensions are
// skipped. An entry with no usable extensions still adds a filter with no patterns.
void add_filters(GtkFileChooser* chooser, CommandArgs const& args)
{
    auto it = args.raw().find("filters");
    if (it == args.raw().end() || !it->is_array())
        return;
    for (auto const& entry : *it) {
        if (!entry.is_object())
            continue;
        GtkFileFilter* filter = gtk_file_filter_new();
        auto name = entry.value("name", std::string());
        gtk_file_filter_set_name(filter, name.c_str());
        if (auto extensions = entry.find("extensions"); extensions != entry.end() && extensions->is_array()) {
            for (auto const& extension : *extensions) {
                if (!extension.is_string())
                    continue;
                auto text = extension.get<std::string>();
                if (text == "*")
                    gtk_file_filter_add_pattern(filter, "*");
                else
                    gtk_file_filter_add_pattern(filter, case_insensitive_pattern(text).c_str());
            }
        }
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// Dialogs are parented to the main window only when it exists; otherwise they open without a
// parent.
GtkWindow* parent_window(AppShell& shell)
{
    return shell.window() ? GTK_WINDOW(shell.window()) : nullptr;
}

// Lives on the heap from show to response. It holds the dialog reference so on_chooser_response
// can release it, the pending reply, and whether the answer must be a list.
struct ChooserState {
    GtkFileChooserNative* dialog;
    Reply reply;
    bool multiple;
};

// Cancel or close answers null. Accept with multiple answers an array of paths, possibly empty.
// Accept without it answers a path string, or null when GTK gives no filename. The reply is called
// once, then the dialog reference and the state are both released.
void on_chooser_response(GtkNativeDialog* dialog, int response, gpointer data)
{
    auto* state = static_cast<ChooserState*>(data);
    Json answer = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        if (state->multiple) {
            answer = Json::array();
            GSList* names = gtk_file_chooser_get_filenames(chooser);
            for (GSList* item = names; item; item = item->next)
                answer.push_back(static_cast<char const*>(item->data));
            g_slist_free_full(names, g_free);
        } else if (char* name = gtk_file_chooser_get_filename(chooser)) {
            answer = name;
            g_free(name);
        }
    }
    state->reply(std::move(answer));
    g_object_unref(state->dialog);
    delete state;
}

// A queued test answer is replied at once and no dialog is built. Otherwise the dialog is shown,
// and the reply comes later from on_chooser_response.
void run_chooser(AppShell& shell, CommandArgs const& args, GtkFileChooserAction action, Reply reply)
{
    Json queued;
    if (take_queued_answer(shell, queued)) {
        reply(std::move(queued));
        return;
    }
    bool save = action == GTK_FILE_CHOOSER_ACTION_SAVE;
    // The page sends the title and button labels in the interface language; without them
    // the dialog would take the process locale and the program name as its title.
    auto title = optional_text(args, "title");
    auto accept = optional_text(args, "acceptLabel");
    auto cancel = optional_text(args, "cancelLabel");
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.empty() ? "Velmar" : title.c_str(), parent_window(shell),
        action, accept.empty() ? (save ? "_Salva" : "_Apri") : accept.c_str(), cancel.empty() ? "_Annulla" : cancel.c_str());
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // Multiple selection is ignored when saving, so a save dialog always answers a single path or
    // null.
    bool multiple = !save && optional_flag(args, "multiple");
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    if (save)
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, args);
    // For saving, defaultPath is split. "/home/u/report.pdf" opens in /home/u with "report.pdf"
    // filled in, while a relative "report.pdf" keeps the current folder and only fills in the
    // name. For opening, the whole value is taken as the starting folder.
    if (auto default_path = optional_text(args, "defaultPath"); !default_path.empty()) {
        if (save) {
            gchar* folder = g_path_get_dirname(default_path.c_str());
            gchar* name = g_path_get_basename(default_path.c_str());
            if (g_path_is_absolute(default_path.c_str()))
                gtk_file_chooser_set_current_folder(chooser, folder);
            gtk_file_chooser_set_current_name(chooser, name);
            g_free(folder);
            g_free(name);
        } else {
            gtk_file_chooser_set_current_folder(chooser, default_path.c_str());
        }
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // Freed in on_chooser_response, which also drops the dialog reference from
    // gtk_file_chooser_native_new, so the dialog stays alive while it is shown.
    auto* state = new ChooserState { dialog, std::move(reply), multiple };
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), state);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

bool is_openable_address(std::string const& url)
{
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri)
        return false;
    gchar* lower = g_ascii_strdown(g_uri_get_scheme(uri), -1);
    std::string scheme = lower;
    g_free(lower);
    g_uri_unref(uri);
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

// First asks the session file manager over D-Bus to show the items as file URIs, with a 3000 ms
// timeout. On any failure it falls back to opening the first path's parent folder with the default
// handler.
Result<void> reveal_in_file_manager(std::vector<std::string> const& paths)
{
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    for (auto const& path : paths) {
        GFile* file = g_file_new_for_path(path.c_str());
        char* uri = g_file_get_uri(file);
        g_variant_builder_add(&uris, "s", uri);
        g_free(uri);
        g_object_unref(file);
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    // g_variant_new consumes the builder, so the builder is cleared by hand only on the branch
    // that never used it.
    if (bus) {
        GVariant* result = g_dbus_connection_call_sync(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &error);
        g_object_unref(bus);
        if (result) {
            g_variant_unref(result);
            return {};
        }
    } else {
        g_variant_builder_clear(&uris);
    }
    // The D-Bus error is dropped, and the fallback alone decides the result.
    g_clear_error(&error);
    // No file manager service: open the folder of the first path instead.
    if (paths.empty())
        return {};
    GFile* file = g_file_new_for_path(paths.front().c_str());
    // A path with no parent, such as "/", opens itself instead.
    GFile* folder = g_file_get_parent(file);
    char* uri = g_file_get_uri(folder ? folder : file);
    bool opened = g_app_info_launch_default_for_uri(uri, nullptr, &error);
    g_free(uri);
    if (folder)
        g_object_unref(folder);
    g_object_unref(file);
    if (!opened) {
        Error failure { error ? error->message : "cannot open the folder" };
        g_clear_error(&error);
        return failure;
    }
    return {};
}

}

// Each TRY stops at the first registration that fails and leaves the earlier ones registered. The
// test and automation commands exist only when their options are set.
Result<void> register_shell_commands(CommandRegistry& registry, AppShell& shell)
{
    TRY(registry.add_async("dialog_message", [&shell](CommandArgs const& args, Reply reply) {
        auto message = args.string("message");
        if (message.is_error()) {
            reply(message.release_error());
            return;
        }
        Json queued;
        if (take_queued_answer(shell, queued)) {
            // Under test, a boolean queued answer is returned as it is. Anything else, including
            // the null from an empty queue, counts as OK and answers true.
            reply(Json(queued.is_boolean() ? queued.get<bool>() : true));
            return;
        }
        auto kind = optional_text(args, "kind");
        // Only "okCancel" adds a Cancel button; any other value shows OK alone.
        bool ask = optional_text(args, "buttons") == "okCancel";
        // kind wins over buttons: "error" with okCancel still shows the error type, and the
        // question type is used only when kind names neither error nor warning.
        GtkMessageType type = kind == "error" ? GTK_MESSAGE_ERROR : kind == "warning" ? GTK_MESSAGE_WARNING
            : ask                                                                     ? GTK_MESSAGE_QUESTION
                                                                                      : GTK_MESSAGE_INFO;
        auto ok_label = optional_text(args, "okLabel");
        auto cancel_label = optional_text(args, "cancelLabel");
        // The message goes through "%s", so percent signs in the text are shown and not read as
        // format directives.
        GtkWidget* dialog = gtk_message_dialog_new(parent_window(shell), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
            GTK_BUTTONS_NONE, "%s", message.value().c_str());
        if (ask)
            gtk_dialog_add_button(GTK_DIALOG(dialog), cancel_label.empty() ? "_Annulla" : cancel_label.c_str(), GTK_RESPONSE_CANCEL);
        gtk_dialog_add_button(GTK_DIALOG(dialog), ok_label.empty() ? "_OK" : ok_label.c_str(), GTK_RESPONSE_OK);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        auto title = optional_text(args, "title");
        gtk_window_set_title(GTK_WINDOW(dialog), title.empty() ? "Velmar" : title.c_str());
        // The reply is moved to the heap because the response handler is a plain function pointer,
        // a capture-less lambda converted by unary plus.
        auto* state = new Reply(std::move(reply));
        g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* dialog, int response, gpointer data) {
            auto* reply = static_cast<Reply*>(data);
            (*reply)(Json(response == GTK_RESPONSE_OK));
            delete reply;
            gtk_widget_destroy(GTK_WIDGET(dialog));
        }),
            state);
        gtk_widget_show(dialog);
    }));
    TRY(registry.add_async("dialog_open", [&shell](CommandArgs const& args, Reply reply) {
        auto action = optional_flag(args, "directory") ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
        run_chooser(shell, args, action, std::move(reply));
    }));
    TRY(registry.add_async("dialog_save", [&shell](CommandArgs const& args, Reply reply) {
        run_chooser(shell, args, GTK_FILE_CHOOSER_ACTION_SAVE, std::move(reply));
    }));
    // Runs synchronously; a refused scheme reports InvalidArgs before anything is launched.
    TRY(registry.add("open_url", [](CommandArgs const& args) -> Result<Json> {
        auto url = TRY(args.string("url"));
        if (!is_openable_address(url))
            return Error { "indirizzo non consentito", ErrorCode::InvalidArgs };
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
            Error failure { error ? error->message : "cannot open the address" };
            g_clear_error(&error);
            return failure;
        }
        return Json(nullptr);
    }));
    TRY(registry.add("reveal_path", [](CommandArgs const& args) -> Result<Json> {
        auto paths = TRY(args.string_list("paths"));
        TRY(reveal_in_file_manager(paths));
        return Json(nullptr);
    }));

    TRY(register_page_print(registry, shell));

    if (shell.options().test_dialogs) {
        TRY(registry.add("test_dialog_answer", [](CommandArgs const& args) -> Result<Json> {
            auto it = args.raw().find("answer");
            // A missing "answer" queues null, which a message dialog reads as OK and a chooser
            // reads as cancel.
            queued_answers.push_back(it == args.raw().end() ? Json(nullptr) : *it);
            return Json(nullptr);
        }));
    }
    if (shell.options().automation) {
        // Answers its argument unchanged: measures the bridge itself.
        TRY(registry.add("automation_echo", [](CommandArgs const& args) -> Result<Json> {
            return Json(TRY(args.string("text")));
        }));
        // Closes the window the way the window manager's close button does.
        TRY(registry.add("automation_close_window", [&shell](CommandArgs const&) -> Result<Json> {
            // Does nothing when there is no window, and still answers null.
            if (shell.window())
                gtk_window_close(GTK_WINDOW(shell.window()));
            return Json(nullptr);
        }));
    }
    return {};
}

}
