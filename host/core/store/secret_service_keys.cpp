#include "settings_keys.hpp"

#include "../text/base64.hpp"
#include "app_config.hpp"

#include <cstdlib>
#include <libsecret/secret.h>
#include <sodium.h>
#include <sys/stat.h>

namespace velmar {

namespace {

constexpr char const* purpose = "settings-key";

SecretSchema const* settings_key_schema()
{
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
        g_error_free(error);
    }
    return Error { std::move(message) };
}

class SecretServiceKeys final : public KeyStorage {
public:
    KeySource source() const override { return KeySource::SecretService; }

    Result<std::optional<SettingsKey>> find() override
    {
        if (!session_bus_known())
            return Error { "the Secret Service cannot be reached: no D-Bus session bus" };
        GError* error = nullptr;
        gchar* text = secret_password_lookup_sync(settings_key_schema(), nullptr, &error, "purpose", purpose, nullptr);
        if (error)
            return unreachable(error);
        if (!text)
            return std::optional<SettingsKey> {};
        auto decoded = decode_base64(text);
        secret_password_free(text);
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
        GError* error = nullptr;
        std::string const label = std::string(app_config::product_name) + " settings key";
        gboolean stored = secret_password_store_sync(settings_key_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
            text.c_str(), nullptr, &error, "purpose", purpose, nullptr);
        sodium_memzero(text.data(), text.size());
        if (error || !stored)
            return unreachable(error);
        return {};
    }
};

}

std::unique_ptr<KeyStorage> make_secret_service_keys()
{
    return std::make_unique<SecretServiceKeys>();
}

}
