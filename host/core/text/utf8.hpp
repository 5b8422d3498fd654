#pragma once

#include "../result.hpp"

#include <string>
#include <string_view>

namespace velmar {

// One step through UTF-8 text: either a well-formed sequence, or the maximal subpart of
// an ill-formed one (the longest start of a sequence that could still have become
// well-formed, at least one byte), which stands for exactly one U+FFFD.
struct Utf8Step {
    std::size_t length;
    bool valid;
};
Utf8Step next_utf8_step(std::string_view bytes, std::size_t at);

// The bytes as UTF-8 with each maximal subpart of an ill-formed sequence replaced by one
// U+FFFD, as WHATWG's decoder and the Unicode standard's recommended practice do.
std::string to_valid_utf8(std::string_view bytes);
void append_valid_utf8(std::string& out, std::string_view bytes);

// Checks that `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF). The error names the offset of the first bad byte.
Result<void> check_utf8(std::string_view bytes);

}
