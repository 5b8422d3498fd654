#pragma once

#include "../result.hpp"

#include <string_view>

namespace velmar {

// Checks that `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF). The error names the offset of the first bad byte.
Result<void> check_utf8(std::string_view bytes);

}
