#pragma once

#include "../result.hpp"

#include <string>
#include <string_view>

namespace velmar {

// Standard alphabet with "=" padding, as binary data crosses the bridge.
std::string encode_base64(std::string_view bytes);

// Strict: padding required, no whitespace, no characters outside the alphabet and no
// stray bits in the last character. Fails with a text that says where the input went
// wrong.
Result<std::string> decode_base64(std::string_view text);

}
