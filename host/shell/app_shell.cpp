/*
 * Puts the web UI in a GTK window around one WebKit view: a custom URI scheme serves the files
 * stored in the executable and also carries binary bridge calls, while a script message handler
 * carries JSON bridge calls to the Dispatcher. open builds the context, content manager, view and
 * window in that order and must come before run, which spins gtk_main until the window goes away
 * or request_exit ends it. Asynchronous answers keep their WebKit request or reply in a heap
 * record that holds its own reference, released and freed in the completion callback. post_to_ui
 * is how other code gets work onto the main loop.
 */
#include "app_shell.hpp"

#include "app_config.hpp"
#include "core_commands.hpp"
#include "models_scheme.hpp"
#include "page_script.hpp"
#include "print_to_pdf.hpp"
#include "ui/stored_ui.hpp"

#include <cstdio>
#include <cstdlib>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <utility>
#include <webkit2/webkit2.h>

namespace velmar::shell {

static constexpr char const* ui_scheme = "velmar";
static constexpr char const* ui_origin = "velmar://app";
static constexpr int initial_width = 1440;
static constexpr int initial_height = 920;
// Enforced as window geometry hints in open.
static constexpr int minimum_width = 980;
static constexpr int minimum_height = 640;

AppShell::AppShell(ShellOptions options, std::string secret)
    : m_options(std::move(options))
    , m_secret(std::move(secret))
{
}

AppShell::~AppShell()
{
    // Clearing m_window first and disconnecting this object's handlers keeps the destroy signal
    // from calling on_window_destroyed while the shell is being torn down.
    if (GtkWidget* window = std::exchange(m_window, nullptr)) {
        g_signal_handlers_disconnect_by_data(window, this);
        gtk_widget_destroy(window);
    }
}

// ---------------------------------------------------------------------------
// Stored web UI

static void finish_with_bytes(WebKitURISchemeRequest* request, int status, std::string const& mime, std::string body, bool with_csp)
{
    // The body moves to the heap and is deleted by the GBytes free function once the last
    // reference drops, so it lives as long as WebKit reads the stream.
    auto* text = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        text->data(), text->size(), [](gpointer data) { delete static_cast<std::string*>(data); }, text);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_content_type(response, mime.c_str());
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), soup_status_get_phrase(static_cast<guint>(status)));
    // Stored UI files get the content policy; bridge answers get no-store instead, so nothing
    // caches them.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (with_csp)
        soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy);
    else
        soup_message_headers_append(headers, "Cache-Control", "no-store");
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    soup_message_headers_append(headers, "Content-Type", mime.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    // These drop only the references created in this function.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

static void serve_stored_file(WebKitURISchemeRequest* request, gpointer data)
{
    // Codes are G_IO_ERROR values, so the request ends as a load error rather than an HTTP page.
    auto fail = [request](int code, char const* message) {
        GError* error = g_error_new_literal(G_IO_ERROR, code, message);
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
    };
    // Only the app's own host name is served: velmar://app/…
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
    bool right_host = uri && g_strcmp0(g_uri_get_host(uri), "app") == 0;
    std::string raw_path = uri ? g_uri_get_path(uri) : "";
    if (uri)
        g_uri_unref(uri);
    // Bridge paths are taken only on the app host; on any other host they fall through to not
    // found.
    if (right_host && ByteBridge::is_bridge_path(raw_path)) {
        static_cast<AppShell*>(data)->on_byte_request(request, raw_path);
        return;
    }
    // A wrong host or an unparsable URI yields no key, and so a not-found error.
    auto key = right_host ? stored_ui_key(raw_path) : std::nullopt;
    auto file = key ? find_stored_file(stored_ui_files(), *key) : std::nullopt;
    if (!file) {
        fail(G_IO_ERROR_NOT_FOUND, "not found");
        return;
    }
    auto content = decompress(*file);
    if (content.is_error()) {
        fail(G_IO_ERROR_FAILED, content.error().message.c_str());
        return;
    }
    // true: every stored file is sent with the content policy header.
    finish_with_bytes(request, 200, std::string(file->mime_type), std::move(content).value(), true);
}

// ---------------------------------------------------------------------------
// Bridge transport

bool AppShell::is_app_page_loaded() const
{
    // Null before anything has loaded, which reads as an empty address and so as not the app.
    char const* uri = webkit_web_view_get_uri(m_web_view);
    std::string_view current = uri ? uri : "";
    std::string prefix = std::string(ui_origin) + "/";
    return current.starts_with(prefix);
}

static std::string header_of(SoupMessageHeaders* headers, char const* name)
{
    // A missing headers object and a missing header both give the empty string.
    char const* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
    return value ? value : "";
}

// A byte request whose body is being read; the body arrives through the event loop, so
// it is read asynchronously, never with a blocking read on this thread.
struct PendingByteRequest {
    AppShell* shell;
    // Holds a reference taken in on_byte_request and released once the answer is sent.
    WebKitURISchemeRequest* request;
    ByteRequest byte_request;
};

static void finish_refused(WebKitURISchemeRequest* request)
{
    auto text = encode_error_for_page(Error { "bridge call refused: caller is not the application page", ErrorCode::Permission });
    finish_with_bytes(request, 403, "application/json", text, false);
}

void AppShell::on_byte_request(WebKitURISchemeRequest* request, std::string const& path)
{
    // Requests from another view, or while the window shows anything but the app, carry
    // no secret worth checking.
    if (webkit_uri_scheme_request_get_web_view(request) != m_web_view || !is_app_page_loaded() || !m_byte_bridge) {
        finish_refused(request);
        return;
    }
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    char const* method = webkit_uri_scheme_request_get_http_method(request);
    // Owned from here until dispatch_byte_request deletes it; the request reference keeps WebKit's
    // request alive across the asynchronous body read.
    auto* pending = new PendingByteRequest { this, WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
        ByteRequest {
            method ? method : "",
            path,
            header_of(headers, "Origin"),
            header_of(headers, "X-Velmar-Token"),
            header_of(headers, "X-Velmar-Args"),
            header_of(headers, "X-Velmar-Length"),
            {},
        } };
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    // No body: dispatched at once with an empty body.
    if (!body) {
        dispatch_byte_request(pending);
        return;
    }
    GOutputStream* sink = g_memory_output_stream_new_resizable();
    // Copies the whole body into a growable memory stream and closes both streams when done.
    g_output_stream_splice_async(
        sink, body, static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE | G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
        G_PRIORITY_DEFAULT, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* pending = static_cast<PendingByteRequest*>(data);
            GOutputStream* sink = G_OUTPUT_STREAM(source);
            // Negative on failure; the error itself is discarded and the body stays empty.
            gssize read = g_output_stream_splice_finish(sink, result, nullptr);
            if (read >= 0) {
                auto* memory = G_MEMORY_OUTPUT_STREAM(sink);
                auto const* bytes = static_cast<char const*>(g_memory_output_stream_get_data(memory));
                // A null data pointer comes with a size of 0, so the empty literal copies nothing.
                pending->byte_request.body.assign(bytes ? bytes : "", g_memory_output_stream_get_data_size(memory));
            }
            // A body that could not be read fails the length check and writes nothing.
            g_object_unref(sink);
            pending->shell->dispatch_byte_request(pending);
        },
        pending);
    g_object_unref(body);
}

void AppShell::dispatch_byte_request(void* opaque)
{
    auto* pending = static_cast<PendingByteRequest*>(opaque);
    WebKitURISchemeRequest* request = pending->request;
    // Moved out before the record is deleted.
    ByteRequest byte_request = std::move(pending->byte_request);
    delete pending;
    if (!m_byte_bridge) {
        finish_refused(request);
        g_object_unref(request);
        return;
    }
    // The callback finishes the request with the bridge's status, type and body, then drops the
    // reference taken on arrival.
    m_byte_bridge->dispatch(std::move(byte_request), [request](ByteAnswer answer) {
        finish_with_bytes(request, answer.status, answer.content_type, std::move(answer.body), false);
        g_object_unref(request);
    });
}

struct PendingReply {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
};

static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data)
{
    auto* shell = static_cast<AppShell*>(data);
    // Only a JSON string is accepted; any other JavaScript value is answered with an InvalidArgs
    // error.
    if (!jsc_value_is_string(value)) {
        auto text = encode_error_for_page(Error { "malformed bridge message: expected JSON text", ErrorCode::InvalidArgs });
        webkit_script_message_reply_return_error_message(reply, text.c_str());
        return TRUE;
    }
    // The same page check as the byte route, applied before anything reaches the dispatcher.
    if (!shell->is_app_page_loaded()) {
        auto text = encode_error_for_page(Error { "bridge call refused: caller is not the application page", ErrorCode::Permission });
        webkit_script_message_reply_return_error_message(reply, text.c_str());
        return TRUE;
    }
    char* text = jsc_value_to_string(value);
    // Both references are taken because the answer may come later, from the dispatcher callback.
    auto* pending = new PendingReply { webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))) };
    shell->on_script_message(text, pending);
    // Freed as soon as on_script_message returns, so the dispatcher must not keep this pointer.
    g_free(text);
    // TRUE on every path: each branch either replies now or has handed the reply to the
    // dispatcher.
    return TRUE;
}

void AppShell::on_script_message(char const* text, void* opaque)
{
    auto* pending = static_cast<PendingReply*>(opaque);
    m_dispatcher->dispatch(text, [pending](Result<std::string> answer) {
        if (answer.is_error()) {
            // The page script turns this back into an Error with `message` and `code`.
            auto text = encode_error_for_page(answer.error());
            webkit_script_message_reply_return_error_message(pending->reply, text.c_str());
        } else {
            auto const& json = answer.value();
            // g_bytes_new_static does not copy, so this relies on the answer staying alive across
            // the next call, which it does inside this callback.
            GBytes* bytes = g_bytes_new_static(json.data(), json.size());
            JSCValue* result = jsc_value_new_string_from_bytes(pending->context, bytes);
            webkit_script_message_reply_return_value(pending->reply, result);
            g_object_unref(result);
            g_bytes_unref(bytes);
        }
        // Releases the references taken on arrival and frees the record; both branches of the
        // callback end here.
        webkit_script_message_reply_unref(pending->reply);
        g_object_unref(pending->context);
        delete pending;
    });
}

// ---------------------------------------------------------------------------
// Platform

void AppShell::post_to_ui(std::function<void()> work)
{
    // Boxed on the heap; the destroy notify deletes it once the idle source is removed.
    auto* boxed = new std::function<void()>(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            // Runs once and removes itself.
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void AppShell::emit_event(std::string const& name, Json const& payload)
{
    // Null once the window is destroyed; events then go nowhere.
    if (!m_web_view)
        return;
    // g_variant_dict_end turns these entries into the argument dictionary handed to the call.
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "name", "s", name.c_str());
    g_variant_dict_insert(&arguments, "payload", "s", encode_for_page(payload).c_str());
    // The values travel as arguments, never spliced into the script text.
    webkit_web_view_call_async_javascript_function(m_web_view,
        "if (window.__velmarHostEvent) window.__velmarHostEvent(name, payload);", -1,
        g_variant_dict_end(&arguments), nullptr, nullptr, nullptr, nullptr, nullptr);
}

void AppShell::request_exit(int code)
{
    // Stored first, since run returns m_exit_code after the loop quits.
    m_exit_code = code;
    // Deferred to the main loop; if gtk_main is not running when the work fires, the process exits
    // at once with the stored code.
    post_to_ui([this] {
        if (m_loop_running)
            gtk_main_quit();
        else
            std::exit(m_exit_code);
    });
}

void AppShell::present_main_window()
{
    if (!m_window)
        return;
    // Deiconify first, so a minimized window comes back before it is raised.
    gtk_window_deiconify(GTK_WINDOW(m_window));
    gtk_window_present(GTK_WINDOW(m_window));
}

void AppShell::print_page_to_pdf(double width_pt, double height_pt, std::string const& path, std::function<void(Result<void>)> done)
{
    print_web_view_to_pdf(m_web_view, width_pt, height_pt, path, std::move(done));
}

// ---------------------------------------------------------------------------
// Window

bool AppShell::on_delete_event()
{
    // Once the page has confirmed the exit, returning false lets GTK destroy the window; otherwise
    // the page is asked and the close is held.
    if (m_host && m_host->exit_confirmed.load())
        return false;
    emit_event("velmar://close-requested", nullptr);
    return true;
}

static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data)
{
    // Automation drives the one existing view instead of creating another.
    return static_cast<AppShell*>(data)->web_view();
}

static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data)
{
    auto* info = webkit_application_info_new();
    webkit_application_info_set_name(info, app_config::product_name);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    // The same shell pointer is passed along for the create-web-view handler.
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), data);
}

// The window never leaves its own origin: other addresses in the main frame are refused
// (the page opens them externally through open_url instead).
static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    // New windows are never opened, whatever the target.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        std::string_view target = uri ? uri : "";
        if (!target.starts_with(std::string(ui_origin) + "/") && !target.starts_with("about:")) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    // FALSE leaves every other decision to WebKit's default handling.
    return FALSE;
}

static void on_title_changed(WebKitWebView* view, GParamSpec*, gpointer window)
{
    char const* title = webkit_web_view_get_title(view);
    // An empty or missing title keeps the window's current one.
    if (title && *title)
        gtk_window_set_title(GTK_WINDOW(window), title);
}

static void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer)
{
    std::fprintf(stderr, "velmar: web process ended (%d); reloading the page\n", static_cast<int>(reason));
    // Reloading the same address starts the page over.
    webkit_web_view_reload(view);
}

// Slight hinting keeps every glyph at the font's own advance width. GTK's default without a
// settings daemon is medium hinting, where WebKit rounds advances to whole pixels: printed
// lines come out up to 3 % short and word spacing turns uneven. Set before the web view
// exists, which reads it once for its web process.
static void use_slight_hinting()
{
    if (GtkSettings* gtk = gtk_settings_get_default())
        g_object_set(gtk, "gtk-xft-hintstyle", "hintslight", nullptr);
}

Result<void> AppShell::open(CommandRegistry const& registry, HostContext& host)
{
    use_slight_hinting();
    // Held as a pointer; the host must outlive the window, since the delete handler reads it.
    m_host = &host;
    // Both are created before the view exists, so the first page requests already find them.
    m_dispatcher = std::make_unique<Dispatcher>(registry, *this, m_secret);
    m_byte_bridge = std::make_unique<ByteBridge>(m_secret, ui_origin, *this, host.file_queue);
    TRY(register_byte_commands(*m_byte_bridge));

    WebKitWebContext* context = webkit_web_context_new();
    // Document viewer is WebKit's smallest cache model.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    // this is the user data that serve_stored_file casts back to AppShell.
    webkit_web_context_register_uri_scheme(context, ui_scheme, serve_stored_file, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Treated as secure and CORS-enabled, so the page on this scheme can use features and fetches
    // limited to such origins.
    webkit_security_manager_register_uri_scheme_as_secure(security, ui_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, ui_scheme);
    register_models_scheme(context);
    // Automation is allowed only when the options ask for it.
    if (m_options.automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), this);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // The name must match the signal detail connected below.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "velmar", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::velmar", G_CALLBACK(velmar::shell::on_script_message), this);
    std::string script = page_script({ m_secret, m_options.automation, m_options.bench });
    // Top frame only and at document start, so the script carrying the bridge secret is in place
    // before page code runs and never reaches subframes.
    WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);

    // The view takes its own references to the context and content manager, so the local ones are
    // dropped right after.
    m_web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
        "web-context", context,
        "user-content-manager", content,
        "is-controlled-by-automation", m_options.automation ? TRUE : FALSE,
        nullptr));
    g_object_unref(content);
    g_object_unref(context);

    WebKitSettings* settings = webkit_web_view_get_settings(m_web_view);
    // Scripts cannot open windows, matching the policy handler that refuses new-window actions.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Developer tools are on for automation, or when VELMAR_DEVTOOLS is set to anything.
    webkit_settings_set_enable_developer_extras(settings, m_options.automation || std::getenv("VELMAR_DEVTOOLS") != nullptr);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, std::getenv("VELMAR_CONSOLE") != nullptr);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // Printed pages keep their paper colour and shading; WebKitGTK adds no header or footer.
    webkit_settings_set_print_backgrounds(settings, TRUE);

    g_signal_connect(m_web_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_web_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    // window.close() or a driver closing the page: treat it like the close button.
    g_signal_connect(m_web_view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
        auto* shell = static_cast<AppShell*>(data);
        // gtk_window_close goes through delete-event, so the page's close confirmation still
        // applies.
        if (shell->window())
            gtk_window_close(GTK_WINDOW(shell->window()));
    }),
        this);

    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_window), app_config::product_name);
    gtk_window_set_default_size(GTK_WINDOW(m_window), initial_width, initial_height);
    GdkGeometry minimum {};
    minimum.min_width = minimum_width;
    minimum.min_height = minimum_height;
    // Only the minimum size is set from these hints.
    gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &minimum, GDK_HINT_MIN_SIZE);
    gtk_widget_set_name(m_window, "main");
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_web_view));
    // The window itself is the user data, so on_title_changed needs no shell.
    g_signal_connect(m_web_view, "notify::title", G_CALLBACK(on_title_changed), m_window);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
        // TRUE stops GTK from destroying the window.
        return static_cast<AppShell*>(data)->on_delete_event() ? TRUE : FALSE;
    }),
        this);
    g_signal_connect(m_window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
        static_cast<AppShell*>(data)->on_window_destroyed();
    }),
        this);

    std::string start = std::string(ui_origin) + m_options.start_path;
    webkit_web_view_load_uri(m_web_view, start.c_str());
    gtk_widget_show_all(m_window);
    return {};
}

void AppShell::on_window_destroyed()
{
    // The widgets are gone; clearing the pointers makes emit_event and present_main_window do
    // nothing afterwards.
    m_window = nullptr;
    m_web_view = nullptr;
    // Ends the loop with whatever code was last stored.
    request_exit(m_exit_code);
}

int AppShell::run()
{
    // Read by request_exit's posted work to choose gtk_main_quit over std::exit.
    m_loop_running = true;
    gtk_main();
    m_loop_running = false;
    return m_exit_code;
}

}
