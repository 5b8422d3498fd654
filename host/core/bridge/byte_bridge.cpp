/*
 * Checks and runs raw-byte bridge requests. dispatch refuses anything that is not a POST carrying
 * the right secret from the app's origin, and looks up the command named after the path prefix. It
 * then checks the declared body length, decodes the percent-encoded JSON arguments and hands the
 * command to the serial queue. The queued task turns the command's result, or any exception it
 * throws, into a ByteAnswer and posts it to the UI thread through the platform. add fills the
 * command map, and dispatch only reads it.
 */
#include "byte_bridge.hpp"

#include "../text/hex.hpp"
#include "json_codec.hpp"
#include "secret_check.hpp"

#include <exception>
#include <memory>

namespace velmar {

ByteBridge::ByteBridge(std::string secret, std::string origin, Platform& platform, SerialQueue& queue)
    : m_secret(std::move(secret))
    , m_origin(std::move(origin))
    , m_platform(platform)
    , m_queue(queue)
{
}

Result<void> ByteBridge::add(std::string name, ByteCommand command)
{
    // Without this check emplace would quietly keep the first command; the check turns that into
    // an error.
    if (m_commands.contains(name))
        return Error { "byte command `" + name + "` registered twice" };
    m_commands.emplace(std::move(name), std::move(command));
    return {};
}

std::optional<std::string> percent_decode(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded.push_back(text[i]);
            continue;
        }
        // A '%' needs two characters after it. "%4" as the whole text has i+2 = 2 >= size 2, so it
        // fails, while "%41" decodes to the byte 0x41.
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = hex_digit_value(text[i + 1]);
        int low = hex_digit_value(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The first digit is the high nibble: "%2F" gives (2 << 4) | 15 = 47.
        decoded.push_back(static_cast<char>((high << 4) | low));
        i += 2;
    }
    return decoded;
}

// Maps the error codes that have an HTTP meaning; every other code becomes 500.
static int status_of(ErrorCode code)
{
    switch (code) {
    case ErrorCode::Permission:
        return 403;
    case ErrorCode::NotFound:
        return 404;
    case ErrorCode::InvalidArgs:
        return 400;
    default:
        return 500;
    }
}

static ByteAnswer error_answer(Error const& error, int status)
{
    return ByteAnswer { status, "application/json", encode_error_for_page(error) };
}

void ByteBridge::dispatch(ByteRequest request, std::function<void(ByteAnswer)> answer) const
{
    // The refusal names no detail: the caller is not the app.
    Error const refused { "bridge call refused: caller is not the application page", ErrorCode::Permission };
    if (request.method != "POST") {
        answer(error_answer(refused, 405));
        return;
    }
    // An empty Origin is accepted because the app's own requests carry none. A present Origin must
    // match m_origin exactly.
    bool const own_origin = request.origin.empty() || request.origin == m_origin;
    if (!own_origin || !same_secret(request.token, m_secret)) {
        answer(error_answer(refused, 403));
        return;
    }
    std::string_view path = request.path;
    if (!is_bridge_path(path)) {
        answer(error_answer(Error { "not a bridge address", ErrorCode::NotFound }, 404));
        return;
    }
    // The command name is the rest of the path, so "/.bridge/read_file" names "read_file".
    std::string name(path.substr(path_prefix.size()));
    auto found = m_commands.find(name);
    if (found == m_commands.end()) {
        answer(error_answer(Error { "command `" + name + "` not found", ErrorCode::NotFound }, 404));
        return;
    }
    // The header is compared as decimal text against the received size. A 12-byte body needs
    // exactly "12", and a missing header never matches, not even for an empty body.
    if (request.length != std::to_string(request.body.size())) {
        answer(error_answer(Error { "request body incomplete: expected " + request.length + " bytes, received " + std::to_string(request.body.size()),
                                ErrorCode::InvalidArgs },
            400));
        return;
    }
    Json arguments = Json::object();
    // Without an args header the command gets an empty object.
    if (!request.args.empty()) {
        auto text = percent_decode(request.args);
        // A broken escape becomes `discarded`, so the single check below covers both bad escapes
        // and bad JSON.
        arguments = text ? parse_json(*text) : Json(Json::value_t::discarded);
        if (arguments.is_discarded() || !arguments.is_object()) {
            answer(error_answer(Error { "invalid args for command `" + name + "`: expected an object", ErrorCode::InvalidArgs }, 400));
            return;
        }
    }

    // Shared pointers let every copy of the task share one body and one answer instead of
    // duplicating a possibly large buffer.
    auto shared_answer = std::make_shared<std::function<void(ByteAnswer)>>(std::move(answer));
    auto body = std::make_shared<std::string>(std::move(request.body));
    // The command is copied out of the map into the task. The platform is held by reference, so it
    // must outlive every queued task.
    m_queue.run([command = found->second, name, arguments = std::move(arguments), body, shared_answer, &platform = m_platform]() mutable {
        ByteAnswer reply;
        try {
            auto result = command(CommandArgs(name, std::move(arguments)), std::move(*body));
            if (result.is_error())
                reply = error_answer(result.error(), status_of(result.error().code));
            else
                reply = ByteAnswer { 200, "application/octet-stream", std::move(result).value() };
        } catch (std::exception const& error) {
            reply = error_answer(Error { "command `" + name + "` failed: " + error.what() }, 500);
        } catch (...) {
            reply = error_answer(Error { "command `" + name + "` failed: unknown exception" }, 500);
        }
        // The reply is moved into the posted closure, so `answer` runs on the UI thread with the
        // finished answer.
        platform.post_to_ui([shared_answer, reply = std::move(reply)]() mutable { (*shared_answer)(std::move(reply)); });
    });
}

}
