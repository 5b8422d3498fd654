/*
 * Seals settings text into a one-line envelope and opens it again. protect takes the key from the
 * preferred storage, or from the second when that fails, and records the storage it used in the
 * header. unprotect reads that name back and asks only that storage, so a file is opened with the
 * key it was sealed with. Plain JSON passes through after a UTF-8 check.
 */
#include "settings_protection.hpp"

#include "../text/base64.hpp"
#include "../text/utf8.hpp"

#include <sodium.h>

namespace velmar {

static constexpr std::string_view envelope_magic = "velmar-protected-settings/";
static constexpr std::string_view envelope_version = "1";
static constexpr std::string_view key_file_name = "settings-key";

static Error cannot_unprotect(std::string_view why)
{
    return Error { "settings.json cannot be unprotected: " + std::string(why), ErrorCode::InvalidData };
}

bool is_plain_settings(std::string_view stored)
{
    // Leading spaces, tabs and line ends are skipped, and an empty or all-blank text is not plain.
    auto first = stored.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && stored[first] == '{';
}

SettingsProtection::SettingsProtection(std::unique_ptr<KeyStorage> preferred, std::unique_ptr<KeyStorage> fallback)
    : m_preferred(std::move(preferred))
    , m_fallback(std::move(fallback))
{
}

SettingsProtection SettingsProtection::for_user(std::string const& app_data_folder)
{
    return SettingsProtection(make_secret_service_keys(), make_key_file_keys(app_data_folder + "/" + std::string(key_file_name)));
}

KeyStorage* SettingsProtection::storage_for(KeySource source)
{
    // A null storage is skipped.
    for (auto* storage : { m_preferred.get(), m_fallback.get() }) {
        if (storage && storage->source() == source)
            return storage;
    }
    return nullptr;
}

static std::string header_for(KeySource source)
{
    // For the key file this gives "velmar-protected-settings/1 key-file". The same string is
    // rebuilt when opening and must match byte for byte.
    std::string header(envelope_magic);
    header += envelope_version;
    header += ' ';
    header += key_source_name(source);
    return header;
}

Result<std::string> SettingsProtection::protect(std::string_view text)
{
    if (sodium_init() < 0)
        return Error { "libsodium could not start" };
    KeyStorage* storage = m_preferred.get();
    auto key = storage->find_or_create();
    // The preferred error is copied before key is reassigned, since the reassignment replaces the
    // Error it came from.
    if (key.is_error() && m_fallback) {
        auto const preferred_error = key.error().message;
        storage = m_fallback.get();
        key = storage->find_or_create();
        if (key.is_error())
            return Error { "settings cannot be protected: " + preferred_error + "; " + key.error().message };
    }
    if (key.is_error())
        return Error { "settings cannot be protected: " + key.error().message };

    auto const header = header_for(storage->source());
    // Room for nonce, ciphertext and tag: 100 bytes of text need 24 + 100 + 16 = 140 bytes, which
    // are then Base64-encoded.
    std::string sealed(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + text.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    unsigned long long sealed_size = 0;
    // The ciphertext is written right after the nonce. The header goes in as associated data, so
    // changing the named source or version makes decryption fail.
    crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &sealed_size,
        reinterpret_cast<unsigned char const*>(text.data()), text.size(),
        reinterpret_cast<unsigned char const*>(header.data()), header.size(), nullptr, nonce, key.value().bytes.data());
    // sealed_size counts ciphertext and tag, so after the resize the buffer holds exactly the
    // nonce followed by both.
    sealed.resize(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + sealed_size);
    return header + " " + encode_base64(sealed) + "\n";
}

Result<std::string> SettingsProtection::unprotect(std::string_view stored)
{
    if (is_plain_settings(stored)) {
        // Plain settings are checked for valid UTF-8 and returned unchanged, without starting
        // libsodium.
        TRY(check_utf8(stored));
        return std::string(stored);
    }
    if (sodium_init() < 0)
        return Error { "libsodium could not start" };
    if (!stored.starts_with(envelope_magic))
        return cannot_unprotect("it is neither JSON nor a protected settings file");

    // "<magic><version> <source> <payload>\n"
    std::string_view rest = stored.substr(envelope_magic.size());
    if (rest.ends_with('\n'))
        rest.remove_suffix(1);
    auto const first_space = rest.find(' ');
    // After the magic, "1 key-file <payload>" splits into version "1", source "key-file" and the
    // payload; the second space is searched for only when a first one exists.
    auto const second_space = first_space == std::string_view::npos ? first_space : rest.find(' ', first_space + 1);
    if (second_space == std::string_view::npos)
        return cannot_unprotect("the file is damaged");
    auto const version = rest.substr(0, first_space);
    if (version != envelope_version)
        return cannot_unprotect("it was written by a newer version of the program (protection version " + std::string(version.substr(0, 16)) + ")");
    auto const source = key_source_from_name(rest.substr(first_space + 1, second_space - first_space - 1));
    if (!source)
        return cannot_unprotect("the file names an unknown key storage");
    auto* storage = storage_for(*source);
    if (!storage)
        return cannot_unprotect("its key storage is not available");

    auto sealed = decode_base64(rest.substr(second_space + 1));
    // Anything shorter than nonce plus tag cannot hold even an empty text, and the size arithmetic
    // below relies on this minimum.
    if (sealed.is_error() || sealed.value().size() < crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + crypto_aead_xchacha20poly1305_ietf_ABYTES)
        return cannot_unprotect("the file is damaged");

    // Uses find and not find_or_create, so opening never makes a key: a lost key is reported
    // instead of replaced.
    auto key = storage->find();
    if (key.is_error())
        return cannot_unprotect(key.error().message);
    if (!key.value()) {
        return cannot_unprotect(*source == KeySource::SecretService
                ? "its key is not in this user's Secret Service"
                : "its key file is missing");
    }

    auto const header = header_for(*source);
    auto const& bytes = sealed.value();
    auto const* nonce = reinterpret_cast<unsigned char const*>(bytes.data());
    auto const cipher_size = bytes.size() - crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    std::string text(cipher_size - crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    unsigned long long text_size = 0;
    // Any failure, whether a wrong key, an altered header or altered bytes, answers the same
    // message.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(text.data()), &text_size, nullptr,
            nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, cipher_size,
            reinterpret_cast<unsigned char const*>(header.data()), header.size(), nonce, key.value()->bytes.data())
        != 0)
        return cannot_unprotect("it was protected by another user, on another computer, or has been altered");
    // text_size is the plaintext length, equal to the space reserved above.
    text.resize(text_size);
    TRY(check_utf8(text));
    return text;
}

}
