/*
 * Serves files from the models folder to the web view through a custom URI scheme.
 * register_models_scheme installs serve_model_file as the handler and marks the scheme secure and
 * CORS-enabled. For each request the handler checks the host, resolves the still-encoded path
 * inside the models folder, and streams the opened file back with its size and content type. Any
 * failure ends the request with a not-found error.
 */
#include "models_scheme.hpp"

#include "app_data.hpp"
#include "net/models_files.hpp"

#include <gio/gunixinputstream.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

namespace velmar::shell {

static constexpr char const* app_origin = "velmar://app";

// Every failure is reported with G_IO_ERROR_NOT_FOUND, whatever the message text says.
static void fail(WebKitURISchemeRequest* request, char const* message)
{
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

static void serve_model_file(WebKitURISchemeRequest* request, gpointer)
{
    // The path stays percent-encoded here: decoding is the resolver's job, segment by
    // segment, so an encoded slash can never become a separator.
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
    // A URI that does not parse, or names any other host, is refused before the models folder is
    // looked up.
    bool right_host = uri && g_strcmp0(g_uri_get_host(uri), net::models_scheme_host) == 0;
    std::string encoded_path = uri ? g_uri_get_path(uri) : "";
    if (uri)
        g_uri_unref(uri);
    if (!right_host) {
        fail(request, "not found");
        return;
    }
    auto folder = models_folder();
    if (folder.is_error()) {
        fail(request, folder.error().message.c_str());
        return;
    }
    // The resolver's own error is replaced by a plain "not found", so its details never reach the
    // page.
    auto opened = net::open_models_file(folder.value(), encoded_path);
    if (opened.is_error()) {
        fail(request, "not found");
        return;
    }
    auto& file = opened.value();
    // release hands the descriptor to the stream, which closes it once WebKit is done with it; the
    // unrefs at the end drop only this function's references.
    GInputStream* stream = g_unix_input_stream_new(file.file.release(), TRUE);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(file.size));
    webkit_uri_scheme_response_set_content_type(response, file.content_type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", file.content_type.c_str());
    soup_message_headers_append(headers, "Content-Length", std::to_string(file.size).c_str());
    // Cross-origin reads are allowed only for the app's own origin, and nosniff keeps the page on
    // the declared content type.
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", app_origin);
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response, headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void register_models_scheme(WebKitWebContext* context)
{
    webkit_web_context_register_uri_scheme(context, net::models_scheme, serve_model_file, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Marking the scheme secure and CORS-enabled is what lets the page at the app origin fetch
    // from it.
    webkit_security_manager_register_uri_scheme_as_secure(security, net::models_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, net::models_scheme);
}

}
