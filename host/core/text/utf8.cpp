#include "utf8.hpp"

#include <cstdint>
#include <cstring>

namespace velmar {

static constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

Utf8Step next_utf8_step(std::string_view bytes, std::size_t at)
{
    auto const lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80)
        return { 1, true };
    // Continuation bytes needed, and the allowed range of the first one, which rules out
    // overlong forms (E0, F0), surrogates (ED) and code points above U+10FFFF (F4).
    std::size_t needed = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return { 1, false }; // a continuation byte, C0, C1 or F5..FF can never start one
    }
    std::size_t end = at + 1;
    for (std::size_t i = 0; i < needed; ++i, ++end) {
        if (end >= bytes.size())
            return { end - at, false };
        auto const next = static_cast<unsigned char>(bytes[end]);
        if (next < low || next > high)
            return { end - at, false }; // the byte that broke the sequence starts the next step
        low = 0x80;
        high = 0xBF;
    }
    return { end - at, true };
}

// Plain ASCII is the common case: skip it eight bytes at a time.
static std::size_t skip_ascii(std::string_view bytes, std::size_t at)
{
    while (at + 8 <= bytes.size()) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        if (word & 0x8080808080808080ULL)
            break;
        at += 8;
    }
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80)
        ++at;
    return at;
}

void append_valid_utf8(std::string& out, std::string_view bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        auto const ascii_end = skip_ascii(bytes, at);
        out.append(bytes.substr(at, ascii_end - at));
        at = ascii_end;
        if (at == bytes.size())
            break;
        auto const step = next_utf8_step(bytes, at);
        if (step.valid)
            out.append(bytes.substr(at, step.length));
        else
            out.append(replacement_character);
        at += step.length;
    }
}

std::string to_valid_utf8(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    append_valid_utf8(text, bytes);
    return text;
}

Result<void> check_utf8(std::string_view bytes)
{
    std::size_t at = 0;
    while (true) {
        at = skip_ascii(bytes, at);
        if (at >= bytes.size())
            return {};
        auto const step = next_utf8_step(bytes, at);
        if (!step.valid)
            return Error { "invalid UTF-8 at byte " + std::to_string(at), ErrorCode::InvalidData };
        at += step.length;
    }
}

}
