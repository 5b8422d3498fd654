#include "utf8.hpp"

#include <cstdint>
#include <string>

namespace velmar {

// Length of the well-formed sequence starting at `at`, or 0 if it is not one.
static std::size_t sequence_length(std::string_view bytes, std::size_t at)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    auto continuation = [&](std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return i < bytes.size() && byte(i) >= low && byte(i) <= high;
    };
    unsigned char const lead = byte(at);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return continuation(at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 needs A0..BF (no overlong forms); ED needs 80..9F (no surrogates).
        unsigned char const low = lead == 0xE0 ? 0xA0 : 0x80;
        unsigned char const high = lead == 0xED ? 0x9F : 0xBF;
        return continuation(at + 1, low, high) && continuation(at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 needs 90..BF (no overlong forms); F4 needs 80..8F (nothing above U+10FFFF).
        unsigned char const low = lead == 0xF0 ? 0x90 : 0x80;
        unsigned char const high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(at + 1, low, high) && continuation(at + 2) && continuation(at + 3) ? 4 : 0;
    }
    return 0;
}

Result<void> check_utf8(std::string_view bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Plain ASCII is the common case: skip it eight bytes at a time.
        while (at + 8 <= bytes.size()) {
            std::uint64_t word;
            __builtin_memcpy(&word, bytes.data() + at, 8);
            if (word & 0x8080808080808080ULL)
                break;
            at += 8;
        }
        if (at >= bytes.size())
            break;
        auto length = sequence_length(bytes, at);
        if (length == 0)
            return Error { "invalid UTF-8 at byte " + std::to_string(at) };
        at += length;
    }
    return {};
}

}
