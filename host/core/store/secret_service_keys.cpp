/*
 * Keeps the settings key as Base64 text in the Secret Service through libsecret, under one schema
 * with a single "purpose" attribute. Each lookup or store runs on a detached thread through
 * within_time_limit, so a keyring that prompts or hangs costs at most the time limit, and the
 * answer of a call that ran too long is dropped. find first checks that a session bus can be
 * located, so no bus gets started.
 */
#include "settings_keys.hpp"

#include "../text/base64.hpp"
#include "app_config.hpp"

#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <libsecret/secret.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sodium.h>
#include <sys/stat.h>
#include <thread>

namespace velmar {

namespace {

constexpr char const* purpose = "settings-key";

SecretSchema const* settings_key_schema()
{
    // Static, so the c_str pointer kept in the schema stays valid for the life of the program.
    static std::string const name = std::string(app_config::identifier) + ".SettingsKey";
    static SecretSchema const schema = {
        name.c_str(),
        SECRET_SCHEMA_NONE,
        {
            { "purpose", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
    };
    return &schema;
}

// GLib finds the session bus through DBUS_SESSION_BUS_ADDRESS or
// $XDG_RUNTIME_DIR/bus; failing both it would autolaunch a bus daemon through X11 that
// outlives the app. Without either there is no Secret Service to reach.
bool session_bus_known()
{
    if (char const* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    char const* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat status { };
    return ::stat((std::string(runtime) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

Error unreachable(GError* error)
{
    std::string message = "the Secret Service cannot be reached";
    if (error) {
        message += ": ";
        message += error->message;
        // Takes ownership of the GError and frees it here, so callers must not use it afterwards.
        // A null error is accepted and gives only the short text.
        g_error_free(error);
    }
    return Error { std::move(message) };
}

// Runs a blocking libsecret call on its own thread and waits at most `limit` for it. A
// keyring that shows a prompt or never answers then costs the caller the time limit at
// most; the call is cancelled and left to end by itself, and its late answer is dropped.
template<typename T>
Result<T> within_time_limit(std::chrono::milliseconds limit, std::function<Result<T>(GCancellable*)> call)
{
    // Held through shared_ptr so the worker thread can still write its answer after the caller has
    // timed out and returned.
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<Result<T>> answer;
        // The destructor releases the cancellable once both sides have let go of Shared.
        GCancellable* cancellable { g_cancellable_new() };
        ~Shared() { g_object_unref(cancellable); }
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, call = std::move(call)] {
        auto answer = call(shared->cancellable);
        std::lock_guard lock(shared->mutex);
        shared->answer.emplace(std::move(answer));
        shared->done.notify_all();
    }).detach();

    std::unique_lock lock(shared->mutex);
    // The predicate guards against spurious wake-ups and against an answer that arrived before the
    // wait began.
    if (shared->done.wait_for(lock, limit, [&] { return shared->answer.has_value(); }))
        return std::move(*shared->answer);
    // Cancelling asks libsecret to stop, but the thread keeps running until its call returns.
    g_cancellable_cancel(shared->cancellable);
    return Error { "the Secret Service did not answer within " + std::to_string(limit.count())
        + " ms (a keyring may be waiting for its password)" };
}

class SecretServiceKeys final : public KeyStorage {
public:
    explicit SecretServiceKeys(std::chrono::milliseconds time_limit)
        : m_time_limit(time_limit)
    {
    }

    KeySource source() const override { return KeySource::SecretService; }

    Result<std::optional<SettingsKey>> find() override
    {
        if (!session_bus_known())
            return Error { "the Secret Service cannot be reached: no D-Bus session bus" };
        auto found = TRY(within_time_limit<std::optional<std::string>>(m_time_limit,
            [](GCancellable* cancellable) -> Result<std::optional<std::string>> {
                GError* error = nullptr;
                // An error becomes an unreachable Error, while no error and no text means no key
                // is stored.
                gchar* text = secret_password_lookup_sync(settings_key_schema(), cancellable, &error, "purpose", purpose, nullptr);
                if (error)
                    return unreachable(error);
                if (!text)
                    return std::optional<std::string> {};
                std::string copy(text);
                secret_password_free(text);
                return std::optional<std::string> { std::move(copy) };
            }));
        if (!found)
            return std::optional<SettingsKey> {};
        auto decoded = decode_base64(*found);
        // The Base64 copy is wiped whether or not decoding worked.
        sodium_memzero(found->data(), found->size());
        // A wrong length is reported as damage rather than as no key, so find_or_create does not
        // overwrite it.
        if (decoded.is_error() || decoded.value().size() != SettingsKey::size)
            return Error { "the settings key in the Secret Service is damaged" };
        SettingsKey key;
        std::copy(decoded.value().begin(), decoded.value().end(), key.bytes.begin());
        sodium_memzero(decoded.value().data(), decoded.value().size());
        return std::optional<SettingsKey> { key };
    }

protected:
    Result<void> store(SettingsKey const& key) override
    {
        auto text = encode_base64({ reinterpret_cast<char const*>(key.bytes.data()), key.bytes.size() });
        // The lambda captures its own copy of the text, so the detached thread never reads this
        // function's string after a timeout.
        auto stored = within_time_limit<bool>(m_time_limit, [text](GCancellable* cancellable) mutable -> Result<bool> {
            GError* error = nullptr;
            std::string const label = std::string(app_config::product_name) + " settings key";
            gboolean done = secret_password_store_sync(settings_key_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                text.c_str(), cancellable, &error, "purpose", purpose, nullptr);
            // Wiped on the worker too, since that copy outlives this function when the call times
            // out.
            sodium_memzero(text.data(), text.size());
            // A false return without a GError still fails; unreachable then gives only the short
            // message.
            if (error || !done)
                return unreachable(error);
            return true;
        });
        sodium_memzero(text.data(), text.size());
        if (stored.is_error())
            return stored.release_error();
        return {};
    }

private:
    std::chrono::milliseconds m_time_limit;
};

}

std::unique_ptr<KeyStorage> make_secret_service_keys(std::chrono::milliseconds time_limit)
{
    return std::make_unique<SecretServiceKeys>(time_limit);
}

}
