/*
 * Validates one page message and forwards it to the registry, then routes the answer back to the
 * UI thread. The checks run in order: JSON object, then secret token, then command name, and each
 * failure answers at once. The constructor records the current thread as the UI thread. A registry
 * reply that arrives on that thread is answered inline; one from any other thread is posted there
 * through the platform.
 */
#include "dispatcher.hpp"

#include "json_codec.hpp"
#include "secret_check.hpp"

#include <memory>

namespace velmar {

Dispatcher::Dispatcher(CommandRegistry const& registry, Platform& platform, std::string secret)
    : m_registry(registry)
    , m_platform(platform)
    , m_secret(std::move(secret))
    , m_ui_thread(std::this_thread::get_id())
{
}

void Dispatcher::dispatch(std::string_view message, PageReply reply) const
{
    Json parsed = parse_json(message);
    if (parsed.is_discarded() || !parsed.is_object()) {
        reply(Error { "malformed bridge message: not a JSON object", ErrorCode::InvalidArgs });
        return;
    }
    auto token = parsed.find("token");
    if (token == parsed.end() || !token->is_string() || !same_secret(token->get_ref<std::string const&>(), m_secret)) {
        reply(Error { "bridge call refused: caller is not the application page", ErrorCode::Permission });
        return;
    }
    auto command = parsed.find("cmd");
    if (command == parsed.end() || !command->is_string()) {
        reply(Error { "malformed bridge message: missing command name `cmd`", ErrorCode::InvalidArgs });
        return;
    }
    Json arguments = Json::object();
    // Missing or null args become an empty object. Any other non-object value is passed on, and
    // the registry refuses it.
    if (auto found = parsed.find("args"); found != parsed.end() && !found->is_null())
        arguments = std::move(*found);

    // The shared pointer lets each copy of the answer closure refer to one PageReply.
    auto shared_reply = std::make_shared<PageReply>(std::move(reply));
    Platform& platform = m_platform;
    auto ui_thread = m_ui_thread;
    m_registry.invoke(command->get<std::string>(), std::move(arguments), [shared_reply, &platform, ui_thread](Result<Json> result) {
        auto answer = [shared_reply, result = std::move(result)]() mutable {
            if (result.is_error())
                (*shared_reply)(result.release_error());
            else
                (*shared_reply)(encode_for_page(result.value()));
        };
        // Commands that finish during invoke answer here directly, without a round trip through
        // the event loop.
        if (std::this_thread::get_id() == ui_thread)
            answer();
        else
            platform.post_to_ui(std::move(answer));
    });
}

}
