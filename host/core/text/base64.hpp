#pragma once

#include "../result.hpp"

#include <string>
#include <string_view>

namespace velmar {

// Standard alphabet with "=" padding, as binary data crosses the bridge and as keys are
// stored.
std::string encode_base64(std::string_view bytes);

// Strict: padding required, no whitespace, no characters outside the alphabet and no
// stray bits in the last character. Fails with "invalid Base64 text at offset N", N being
// where the input went wrong.
Result<std::string> decode_base64(std::string_view text);

}
