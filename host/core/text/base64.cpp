/*
 * Converts between bytes and padded standard-alphabet Base64 through libsodium, and on decode
 * rejects any input it does not consume in full.
 */
#include "base64.hpp"

#include <sodium.h>

namespace velmar {

std::string encode_base64(std::string_view bytes)
{
    // For 4 bytes: 8 characters plus a NUL, so 9.
    std::size_t const size = sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string text(size, '\0');
    sodium_bin2base64(text.data(), size, reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size(),
        sodium_base64_VARIANT_ORIGINAL);
    text.resize(size - 1); // libsodium counts the terminating NUL
    return text;
}

static Error invalid_base64(std::size_t offset)
{
    return Error { "invalid Base64 text at offset " + std::to_string(offset), ErrorCode::InvalidData };
}

Result<std::string> decode_base64(std::string_view text)
{
    // Room for every decoded byte: 8 characters give 9, of which at most 6 are used.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t decoded_size = 0;
    char const* end = nullptr;
    int const status = sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
        text.size(), nullptr, &decoded_size, &end, sodium_base64_VARIANT_ORIGINAL);
    // An end short of the input marks where libsodium stopped, and that position becomes the
    // reported offset.
    if (status != 0 || end != text.data() + text.size())
        return invalid_base64(end ? static_cast<std::size_t>(end - text.data()) : 0);
    // A last group of fewer than four characters is missing its padding.
    if (text.size() % 4 != 0)
        return invalid_base64(text.size() - text.size() % 4);
    bytes.resize(decoded_size);
    return bytes;
}

}
