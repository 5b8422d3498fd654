/*
 * Wipes keys when they are destroyed and maps key sources to and from the names written into
 * envelopes. Also makes a key on first use and reads it back.
 */
#include "settings_keys.hpp"

#include <sodium.h>

namespace velmar {

SettingsKey::~SettingsKey()
{
    sodium_memzero(bytes.data(), bytes.size());
}

SettingsKey SettingsKey::random()
{
    SettingsKey key;
    randombytes_buf(key.bytes.data(), key.bytes.size());
    return key;
}

std::string_view key_source_name(KeySource source)
{
    switch (source) {
    case KeySource::SecretService:
        return "secret-service";
    case KeySource::KeyFile:
        return "key-file";
    }
    // Reached only for a value outside the enumeration.
    return "unknown";
}

std::optional<KeySource> key_source_from_name(std::string_view name)
{
    // Only the two listed sources are searched, so "unknown" never maps back.
    for (auto source : { KeySource::SecretService, KeySource::KeyFile }) {
        if (key_source_name(source) == name)
            return source;
    }
    return std::nullopt;
}

Result<SettingsKey> KeyStorage::find_or_create()
{
    // A find error is returned as it is, so a damaged or unreachable store is never replaced by a
    // new key.
    if (auto existing = TRY(find()))
        return *existing;
    TRY(store(SettingsKey::random()));
    // Read it back, so a key that cannot be found again is never used for sealing.
    if (auto stored = TRY(find()))
        return *stored;
    return Error { "the new settings key could not be found again in " + std::string(key_source_name(source())) };
}

}
