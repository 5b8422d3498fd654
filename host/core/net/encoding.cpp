/*
 * Converts and checks text at the boundary with the page. It turns arbitrary bytes into valid
 * UTF-8, tests whether a header value is plain visible ASCII, and encodes or decodes Base64
 * through libsodium's original-alphabet variant. Each function stands alone and keeps no state.
 */
#include "encoding.hpp"

#include <sodium.h>

namespace velmar::net {

std::string to_valid_utf8(std::string_view bytes)
{
    // U+FFFD, the replacement character, in its three-byte UTF-8 form.
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto lead = static_cast<unsigned char>(bytes[i]);
        // ASCII bytes are copied one at a time.
        if (lead < 0x80) {
            text += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Continuation bytes needed and the allowed range of the first one, which rules
        // out overlong forms, surrogates and code points above U+10FFFF.
        int needed = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead == 0xE0) {
            needed = 2;
            low = 0xA0;
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            needed = 2;
        } else if (lead == 0xED) {
            needed = 2;
            high = 0x9F;
        } else if (lead == 0xF0) {
            needed = 3;
            low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            needed = 3;
        } else if (lead == 0xF4) {
            needed = 3;
            high = 0x8F;
        } else {
            text += replacement;
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        bool complete = true;
        // Only the first continuation byte has the narrowed range; once it passes, the range
        // resets to 0x80 to 0xBF. Example: E0 9F 80 fails at 9F, which is below 0xA0, so E0 gives
        // one U+FFFD. 9F is then read as a lead and gives another, and 80 gives a third.
        for (int k = 0; k < needed; ++k, ++end) {
            if (end >= bytes.size()) {
                complete = false;
                break;
            }
            auto next = static_cast<unsigned char>(bytes[end]);
            if (next < low || next > high) {
                complete = false;
                break;
            }
            low = 0x80;
            high = 0xBF;
        }
        if (complete)
            text.append(bytes.substr(i, end - i));
        else
            text += replacement; // the byte that broke the sequence starts the next round
        // On a break, end was not advanced past the offending byte, so the next round reads it
        // again. A sequence cut short by the end of input consumes up to bytes.size().
        i = end;
    }
    return text;
}

bool is_plain_visible_ascii(std::string_view text)
{
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // Tab is the only control byte allowed; DEL (0x7F) and every byte above it fail.
        if (byte != '\t' && (byte < 0x20 || byte > 0x7E))
            return false;
    }
    return true;
}

std::string base64_encode(std::string_view bytes)
{
    // The encoded length counts the terminating NUL that sodium_bin2base64 writes, so the buffer
    // is one byte longer than the text.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<unsigned char const*>(bytes.data()), bytes.size(),
        sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1); // the terminating NUL
    return text;
}

Result<std::string> base64_decode(std::string_view text)
{
    // Every 4 characters decode to at most 3 bytes, and the extra 3 bytes cover a final group.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    char const* end = nullptr;
    int status = sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
        nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL);
    // Text left unparsed, such as trailing white space, also fails. The position is the offset
    // where parsing stopped, or 0 when libsodium gave none.
    if (status != 0 || end != text.data() + text.size()) {
        auto position = end ? static_cast<std::size_t>(end - text.data()) : 0;
        return Error { "invalid Base64 text at position " + std::to_string(position) };
    }
    bytes.resize(length);
    return bytes;
}

}
