/*
 * Registers the page's network commands: an HTTP proxy, model downloads into the models folder,
 * and the loopback sign-in wait. register_network_commands builds one shared NetworkState, and
 * every handler lambda captures it, so the settings, the sign-in slot and the task lanes live as
 * long as any handler. Each async handler reads and checks its arguments on the calling thread and
 * replies at once with the first error. Otherwise it hands the prepared work to the lane of its
 * kind, whose worker calls reply with the result shaped into JSON. The outer overload starts from
 * the defaults and, only in automation runs, may point the model hub at a loopback server.
 */
#include "network_commands.hpp"

#include <cstdlib>
#include <string_view>

#include "../app_data.hpp"
#include "../text/base64.hpp"
#include "../text/utf8.hpp"
#include "app_config.hpp"
#include "model_download.hpp"
#include "signin_listener.hpp"

#include <cmath>
#include <cstdio>
#include <memory>

namespace velmar::net {

// Each time limit is given in seconds and converts to the milliseconds that Limits holds. tls is
// left as its type builds it by default.
NetworkSettings NetworkSettings::defaults()
{
    using std::chrono::seconds;
    NetworkSettings settings;
    settings.model_hub_base_url = app_config::model_hub_base_url;
    // Replies cross the bridge whole and as Base64, so each is bounded well below what
    // the page can hold; text replies (service answers) are the smallest.
    settings.request_limits = { seconds(120), 32'000'000 };
    // Binary replies allow eight times the bytes of text replies (256 MB against 32 MB) and 900 s
    // against 120 s.
    settings.binary_limits = { seconds(900), 256'000'000 };
    // The upload body is streamed from a file. This byte bound applies to the reply, because
    // apply_profile copies max_reply_bytes into max_body_bytes.
    settings.upload_limits = { seconds(3600), 32'000'000 };
    settings.fetch_limits = { seconds(120), 64'000'000 };
    // This bound is not applied through apply_profile. model_fetch passes it to ModelFetch,
    // together with model_stall_limit.
    settings.max_model_bytes = 16'000'000'000;
    return settings;
}

namespace {

// Selects which URL prefixes check_url accepts. Only the upload profile is HttpsOnly.
enum class Schemes {
    HttpAndHttps,
    HttpsOnly,
};

// The fixed settings of one proxy command; its limits come from NetworkSettings.
struct ProxyProfile {
    Schemes schemes;
    char const* user_agent;
    // A pointer to a member of NetworkSettings, so the profiles stay constexpr while each settings
    // instance supplies its own limit values.
    NetworkSettings::Limits NetworkSettings::*limits;
};

constexpr char const* app_user_agent = "Velmar (thesis writing app)";
constexpr ProxyProfile request_profile { Schemes::HttpAndHttps, app_user_agent, &NetworkSettings::request_limits };
constexpr ProxyProfile binary_profile { Schemes::HttpAndHttps, app_user_agent, &NetworkSettings::binary_limits };
constexpr ProxyProfile upload_profile { Schemes::HttpsOnly, app_user_agent, &NetworkSettings::upload_limits };
// fetch_url sends its own user-agent string, unlike the other three profiles.
constexpr ProxyProfile fetch_profile { Schemes::HttpAndHttps, "Velmar/0.1 (thesis writing app)", &NetworkSettings::fetch_limits };

// How many calls of one kind may wait on the network at a time; later ones queue. Their
// sum stays well below the pool's 64 workers, so a server that hangs every call of one
// kind still leaves workers for printing, downloads and sign-in.
constexpr std::size_t proxy_calls_at_once = 8;
constexpr std::size_t model_downloads_at_once = 4;
// Lane widths sum to 4 × 8 + 4 + 2 = 38 calls at once, against the pool's 64 workers.
constexpr std::size_t signin_waits_at_once = 2;

// A download that receives nothing for this long has stalled.
constexpr std::chrono::seconds model_stall_limit { 60 };

// Everything the handlers share for the life of the registry.
struct NetworkState {
    NetworkState(HostContext& host_context, NetworkSettings network_settings)
        : host(host_context)
        , settings(std::move(network_settings))
    {
    }

    // host must stay declared before the lanes, because their initializers read host.tasks.
    // Members are built in declaration order, so moving it below them would read an unbound
    // reference.
    HostContext& host;
    NetworkSettings settings;
    // Holds at most one listener, from oauth_listen until oauth_wait takes it.
    SigninListener signin;
    TaskLane requests { host.tasks, proxy_calls_at_once };
    TaskLane binaries { host.tasks, proxy_calls_at_once };
    TaskLane uploads { host.tasks, proxy_calls_at_once };
    TaskLane fetches { host.tasks, proxy_calls_at_once };
    TaskLane model_downloads { host.tasks, model_downloads_at_once };
    TaskLane signin_waits { host.tasks, signin_waits_at_once };
};

Result<void> check_url(std::string const& url, Schemes schemes)
{
    // Compared exactly: "HTTPS://" or " https://" are refused too.
    if (url.starts_with("https://") || (schemes == Schemes::HttpAndHttps && url.starts_with("http://")))
        return {};
    return Error { "URL non valido", ErrorCode::InvalidArgs };
}

// Checks method and headers before the request is handed to a worker, so a bad call
// never reaches the network.
void apply_profile(HttpRequest& request, ProxyProfile const& profile, NetworkSettings const& settings)
{
    // Picks the profile's Limits member out of this settings instance.
    auto const& limits = settings.*profile.limits;
    request.user_agent = profile.user_agent;
    request.time_limit = limits.time_limit;
    request.max_body_bytes = limits.max_reply_bytes;
}

// All three arguments are read before any check, so a missing argument is reported before a bad
// URL. The URL is checked before the method and the headers, and the value check_method answers is
// the one sent.
Result<HttpRequest> prepare_request(CommandArgs const& args, ProxyProfile const& profile, NetworkSettings const& settings)
{
    HttpRequest request;
    auto method = TRY(args.string("method"));
    request.url = TRY(args.string("url"));
    request.headers = TRY(args.string_pairs("headers"));
    TRY(check_url(request.url, profile.schemes));
    request.method = TRY(check_method(method));
    for (auto const& header : request.headers)
        TRY(check_header(header));
    apply_profile(request, profile, settings);
    return request;
}

// True when every byte is a visible ASCII character, a space or a tab: a header value
// that can be handed to the page as it is.
bool is_plain_visible_ascii(std::string_view text)
{
    // Bytes 0x20 through 0x7E and tab pass, and anything else fails, including every byte of a
    // multi-byte UTF-8 character. For example, "text/html; charset=utf-8" passes, while a value
    // holding a line feed or an accented letter fails.
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte != '\t' && (byte < 0x20 || byte > 0x7E))
            return false;
    }
    return true;
}

// A missing or unprintable value becomes JSON null, so the page never receives raw header bytes.
Json optional_text(std::optional<std::string> const& value)
{
    if (!value || !is_plain_visible_ascii(*value))
        return nullptr;
    return *value;
}

// A missing or unprintable content type falls back to the generic binary type.
std::string content_type_or_default(std::optional<std::string> const& value)
{
    if (!value || !is_plain_visible_ascii(*value))
        return "application/octet-stream";
    return *value;
}

Json text_result(HttpResponse const& response)
{
    Json result = Json::object();
    result["status"] = response.status;
    // The body is passed through to_valid_utf8, so it always forms a valid JSON string, whatever
    // the server sent.
    result["body"] = to_valid_utf8(response.body);
    result["location"] = optional_text(response.location);
    return result;
}

Json binary_result(HttpResponse const& response)
{
    Json result = Json::object();
    result["status"] = response.status;
    result["content_type"] = content_type_or_default(response.content_type);
    // Binary bodies may hold any byte, so they travel as Base64 and are never converted to text.
    result["base64"] = encode_base64(response.body);
    return result;
}

// Runs the request on a worker and answers with `shape` applied to the response.
void perform_on_worker(std::shared_ptr<NetworkState> const& state, TaskLane& lane, HttpRequest request, Reply reply, Json (*shape)(HttpResponse const&))
{
    // The captured shared_ptr keeps the lane and the TLS settings alive while the job runs. reply
    // is called on the worker thread, once, with either the error or the shaped result.
    lane.run([state, request = std::move(request), reply = std::move(reply), shape] {
        auto response = perform(request, state->settings.tls);
        if (response.is_error())
            reply(response.release_error());
        else
            reply(shape(response.value()));
    });
}

Result<void> register_proxy_commands(CommandRegistry& registry, std::shared_ptr<NetworkState> const& state)
{
    TRY(registry.add_async("http_request", [state](CommandArgs const& args, Reply reply) {
        // The request and the body are both parsed before either is checked. If both fail, the
        // request's error is the one answered.
        auto request = prepare_request(args, request_profile, state->settings);
        auto body = args.optional_string("body");
        if (request.is_error() || body.is_error())
            return reply(request.is_error() ? request.release_error() : body.release_error());
        request.value().body = std::move(body).value();
        perform_on_worker(state, state->requests, std::move(request).value(), std::move(reply), text_result);
    }));

    TRY(registry.add_async("http_binary", [state](CommandArgs const& args, Reply reply) {
        auto request = prepare_request(args, binary_profile, state->settings);
        auto body = args.optional_string("bodyBase64");
        if (request.is_error() || body.is_error())
            return reply(request.is_error() ? request.release_error() : body.release_error());
        // The outer value is the parse result and the inner one is the optional body. The body is
        // decoded only when present, and invalid Base64 is answered before any network use.
        if (body.value()) {
            auto decoded = decode_base64(*body.value());
            if (decoded.is_error())
                return reply(decoded.release_error());
            request.value().body = std::move(decoded).value();
        }
        perform_on_worker(state, state->binaries, std::move(request).value(), std::move(reply), binary_result);
    }));

    TRY(registry.add_async("http_upload_file", [state](CommandArgs const& args, Reply reply) {
        auto request = prepare_request(args, upload_profile, state->settings);
        // The path argument is required but not checked here. Opening and reading it happen on the
        // upload worker.
        auto path = args.string("path");
        if (request.is_error() || path.is_error())
            return reply(request.is_error() ? request.release_error() : path.release_error());
        // The file is opened on the worker and streamed from disk as the request goes.
        request.value().body_file = std::filesystem::path(std::move(path).value());
        perform_on_worker(state, state->uploads, std::move(request).value(), std::move(reply), text_result);
    }));

    TRY(registry.add_async("fetch_url", [state](CommandArgs const& args, Reply reply) {
        auto url = args.string("url");
        if (url.is_error())
            return reply(url.release_error());
        if (auto checked = check_url(url.value(), fetch_profile.schemes); checked.is_error())
            return reply(checked.release_error());
        // fetch_url always sends a GET with no body and no headers from the page, and its answer
        // omits the status.
        HttpRequest request;
        request.method = "GET";
        request.url = std::move(url).value();
        apply_profile(request, fetch_profile, state->settings);
        // A lambda without captures converts to the plain function pointer that
        // perform_on_worker's shape parameter takes.
        perform_on_worker(state, state->fetches, std::move(request), std::move(reply), [](HttpResponse const& response) {
            Json result = Json::object();
            result["content_type"] = content_type_or_default(response.content_type);
            result["base64"] = encode_base64(response.body);
            return result;
        });
    }));
    return {};
}

Result<void> register_model_commands(CommandRegistry& registry, std::shared_ptr<NetworkState> const& state)
{
    TRY(registry.add_async("model_fetch", [state](CommandArgs const& args, Reply reply) {
        auto url = args.string("url");
        if (url.is_error())
            return reply(url.release_error());
        // The URL is refused unless model_local_name maps it to a local file name under the hub
        // base URL. This check happens before the models folder is looked up.
        auto local_name = model_local_name(url.value(), state->settings.model_hub_base_url);
        if (!local_name)
            return reply(Error { "URL non consentito", ErrorCode::InvalidArgs });
        auto folder = models_folder();
        if (folder.is_error())
            return reply(folder.release_error());

        ModelFetch fetch { std::move(url).value(), std::move(folder).value(), std::move(*local_name), state->settings.tls, {},
            state->settings.max_model_bytes, model_stall_limit };
        // Events leave from the event-loop thread, in the order the worker reports them
        // and before the answer, which travels the same queue.
        fetch.progress = [state, url = fetch.url](std::uint64_t loaded, std::uint64_t total) {
            Json payload = Json::object();
            payload["url"] = url;
            payload["loaded"] = loaded;
            payload["total"] = total;
            state->host.platform.post_to_ui([state, payload = std::move(payload)] {
                state->host.platform.emit_event("velmar://model-progress", payload);
            });
        };
        // fetch and reply move into the job. A successful download answers the local file path as
        // a string.
        state->model_downloads.run([fetch = std::move(fetch), reply = std::move(reply)] {
            auto path = fetch_model(fetch);
            if (path.is_error())
                reply(path.release_error());
            else
                reply(Json(path.value().string()));
        });
    }));

    // This command and models_clear answer synchronously, on the thread that called them, without
    // a lane.
    TRY(registry.add("models_size", [](CommandArgs const&) -> Result<Json> {
        auto folder = TRY(models_folder());
        return Json(TRY(models_folder_size(folder)));
    }));

    TRY(registry.add("models_clear", [](CommandArgs const&) -> Result<Json> {
        auto folder = TRY(models_folder());
        TRY(clear_models_folder(folder));
        return Json(nullptr);
    }));
    return {};
}

// The key is read from the raw JSON so that its type can be checked exactly. For example, 30 and 0
// pass (0 is later clamped to 10), while -5, 30.5 and "30" are refused.
Result<std::uint64_t> read_wait_seconds(CommandArgs const& args)
{
    auto found = args.raw().find("timeoutSecs");
    std::string const prefix = "invalid args `timeoutSecs` for command `" + args.command() + "`: ";
    if (found == args.raw().end())
        return Error { prefix + "command " + args.command() + " missing required key timeoutSecs", ErrorCode::InvalidArgs };
    if (!found->is_number_unsigned() && !(found->is_number_integer() && found->get<std::int64_t>() >= 0))
        return Error { prefix + "expected a non-negative integer", ErrorCode::InvalidArgs };
    return found->get<std::uint64_t>();
}

Result<void> register_signin_commands(CommandRegistry& registry, std::shared_ptr<NetworkState> const& state)
{
    TRY(registry.add("oauth_listen", [state](CommandArgs const&) -> Result<Json> {
        // Answers the listening port. Calling it again replaces and closes the previous listener.
        return Json(TRY(state->signin.listen()));
    }));

    TRY(registry.add_async("oauth_wait", [state](CommandArgs const& args, Reply reply) {
        auto seconds = read_wait_seconds(args);
        if (seconds.is_error())
            return reply(seconds.release_error());
        // take empties the slot, so a second oauth_wait without a new oauth_listen gets NotFound.
        auto listener = state->signin.take();
        if (listener.is_error())
            return reply(listener.release_error());
        auto wait = clamp_signin_wait(seconds.value());
        // The worker moves the descriptor out of this holder, so the wait owns the descriptor and
        // closes it when it ends.
        auto shared_listener = std::make_shared<FileDescriptor>(std::move(listener).value());
        state->signin_waits.run([shared_listener, wait, reply = std::move(reply)] {
            auto query = wait_for_signin_redirect(std::move(*shared_listener), wait);
            if (query.is_error())
                reply(query.release_error());
            else
                reply(Json(std::move(query).value()));
        });
    }));
    return {};
}

}

// The three groups register in order, and the first failure stops the rest from being registered.
Result<void> register_network_commands(CommandRegistry& registry, HostContext& host, NetworkSettings settings)
{
    auto state = std::make_shared<NetworkState>(host, std::move(settings));
    TRY(register_proxy_commands(registry, state));
    TRY(register_model_commands(registry, state));
    TRY(register_signin_commands(registry, state));
    return {};
}

}

namespace velmar {

Result<void> register_network_commands(CommandRegistry& registry, HostContext& host)
{
    auto settings = net::NetworkSettings::defaults();
    // End-to-end tests serve the model hub on loopback; only an app started for
    // automation accepts that, and only a loopback address.
    if (host.automation) {
        char const* hub = std::getenv("VELMAR_TEST_MODEL_HUB_BASE_URL");
        if (hub && std::string_view(hub).starts_with("http://127.0.0.1:"))
            settings.model_hub_base_url = hub;
    }
    return net::register_network_commands(registry, host, std::move(settings));
}

}
