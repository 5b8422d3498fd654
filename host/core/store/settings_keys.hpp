#pragma once

#include "../result.hpp"

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar {

// A 256-bit key for the settings envelope, wiped from memory when dropped.
struct SettingsKey {
    static constexpr std::size_t size = 32;

    SettingsKey() = default;
    SettingsKey(SettingsKey const&) = default;
    SettingsKey& operator=(SettingsKey const&) = default;
    ~SettingsKey();

    static SettingsKey random();

    std::array<unsigned char, size> bytes {};
};

// Where a settings key is kept. The name is written into the envelope, so a file is
// always opened with the key it was sealed with.
enum class KeySource {
    SecretService,
    KeyFile,
};

std::string_view key_source_name(KeySource source);
std::optional<KeySource> key_source_from_name(std::string_view name);

// One place that keeps the user's settings key.
class KeyStorage {
public:
    virtual ~KeyStorage() = default;

    virtual KeySource source() const = 0;

    // The key, or nullopt when none was ever made here. An error means the storage
    // cannot be reached or holds a damaged key.
    virtual Result<std::optional<SettingsKey>> find() = 0;

    // The key, made and stored first when there is none yet.
    Result<SettingsKey> find_or_create();

protected:
    // Stores a freshly made random key.
    virtual Result<void> store(SettingsKey const& key) = 0;
};

// The user's Secret Service (GNOME Keyring, KWallet…) over the session bus, through
// libsecret. The key lives in the default collection as Base64 text. A call that gets
// no answer within `time_limit` (a keyring waiting for its password) fails, so the
// caller can fall back to the key file.
inline constexpr std::chrono::milliseconds secret_service_time_limit { 8000 };
std::unique_ptr<KeyStorage> make_secret_service_keys(std::chrono::milliseconds time_limit = secret_service_time_limit);

// A key file readable only by the user (0600). The key actually used is derived from
// the file's random key, the machine id and the user id, so a copy of the file on
// another computer or in another account opens nothing.
std::unique_ptr<KeyStorage> make_key_file_keys(std::string path,
    std::vector<std::string> machine_id_files = { "/etc/machine-id", "/var/lib/dbus/machine-id" });

}
