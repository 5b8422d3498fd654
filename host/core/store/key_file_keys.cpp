/*
 * Keeps the settings key as a Base64 line after a fixed header, in a file only the owner can read.
 * find reads and parses that file, then hashes the file key together with the machine id and user
 * id, so the key handed out differs from the stored bytes. store writes the given key atomically.
 * Temporary copies of key material are wiped after use.
 */
#include "settings_keys.hpp"

#include "../files/atomic_write.hpp"
#include "../files/file_system.hpp"
#include "../text/base64.hpp"

#include <sodium.h>
#include <unistd.h>

namespace velmar {

namespace {

constexpr std::string_view key_file_header = "velmar-settings-key/1 ";

class KeyFileKeys final : public KeyStorage {
public:
    KeyFileKeys(std::string path, std::vector<std::string> machine_id_files)
        : m_path(std::move(path))
        , m_machine_id_files(std::move(machine_id_files))
    {
    }

    KeySource source() const override { return KeySource::KeyFile; }

    Result<std::optional<SettingsKey>> find() override
    {
        auto text = TRY(read_file_if_exists(m_path));
        // No file means no key was ever made here, which lets find_or_create make one.
        if (!text)
            return std::optional<SettingsKey> {};
        auto file_key = parse(*text);
        // The text is wiped before the parse result is checked, so a damaged file leaves no copy
        // behind either.
        sodium_memzero(text->data(), text->size());
        if (!file_key)
            return Error { "the settings key file " + m_path + " is damaged" };
        return std::optional<SettingsKey> { TRY(bind_to_this_computer(*file_key)) };
    }

protected:
    Result<void> store(SettingsKey const& key) override
    {
        std::string text(key_file_header);
        text += encode_base64({ reinterpret_cast<char const*>(key.bytes.data()), key.bytes.size() });
        text += '\n';
        auto written = write_atomically(m_path, text, FileAccess::OwnerOnly);
        sodium_memzero(text.data(), text.size());
        return written;
    }

private:
    static std::optional<SettingsKey> parse(std::string_view text)
    {
        if (!text.starts_with(key_file_header))
            return std::nullopt;
        text.remove_prefix(key_file_header.size());
        // One trailing newline is allowed, matching what store writes.
        if (text.ends_with('\n'))
            text.remove_suffix(1);
        auto decoded = decode_base64(text);
        if (decoded.is_error() || decoded.value().size() != SettingsKey::size)
            return std::nullopt;
        SettingsKey key;
        std::copy(decoded.value().begin(), decoded.value().end(), key.bytes.begin());
        sodium_memzero(decoded.value().data(), decoded.value().size());
        return key;
    }

    Result<std::string> machine_id() const
    {
        // Files are tried in order, and a read error or an absent file falls through to the next.
        // Trailing newlines and spaces are trimmed, so a file holding only whitespace counts as
        // absent.
        for (auto const& file : m_machine_id_files) {
            auto content = read_file_if_exists(file);
            if (content.is_error() || !content.value())
                continue;
            auto id = *content.value();
            while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
                id.pop_back();
            if (!id.empty())
                return id;
        }
        return Error { "cannot bind the settings key to this computer: no machine id found" };
    }

    Result<SettingsKey> bind_to_this_computer(SettingsKey const& file_key) const
    {
        std::string context = "velmar settings key/1\n";
        context += TRY(machine_id());
        context += '\n';
        context += std::to_string(::getuid());
        SettingsKey bound;
        // The file key is the BLAKE2b key and the context is the message; the 32-byte output fills
        // the bound key.
        crypto_generichash(bound.bytes.data(), bound.bytes.size(), reinterpret_cast<unsigned char const*>(context.data()),
            context.size(), file_key.bytes.data(), file_key.bytes.size());
        return bound;
    }

    std::string m_path;
    std::vector<std::string> m_machine_id_files;
};

}

std::unique_ptr<KeyStorage> make_key_file_keys(std::string path, std::vector<std::string> machine_id_files)
{
    return std::make_unique<KeyFileKeys>(std::move(path), std::move(machine_id_files));
}

}
