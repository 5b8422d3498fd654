#pragma once

#include "../result.hpp"
#include "settings_keys.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace velmar {

// Keeps settings.json unreadable to anyone but the same user on the same computer.
//
// The stored form is one line of text:
//
//     velmar-protected-settings/1 <key source> <Base64 of nonce and ciphertext>
//
// sealed with XChaCha20-Poly1305 under the user's settings key; the header is bound
// to the ciphertext as associated data. The version number lets the form change later.
// A file whose first non-blank character is "{" is plain JSON from before protection
// and is answered as it is.
class SettingsProtection {
public:
    // Seals with `preferred`, or with `fallback` when `preferred` fails.
    SettingsProtection(std::unique_ptr<KeyStorage> preferred, std::unique_ptr<KeyStorage> fallback);

    // The Secret Service when reachable, else the key file in `app_data_folder`.
    static SettingsProtection for_user(std::string const& app_data_folder);

    Result<std::string> protect(std::string_view text);
    Result<std::string> unprotect(std::string_view stored);

private:
    KeyStorage* storage_for(KeySource source);

    std::unique_ptr<KeyStorage> m_preferred;
    std::unique_ptr<KeyStorage> m_fallback;
};

// True when `stored` is plain JSON text rather than a sealed envelope.
bool is_plain_settings(std::string_view stored);

}
