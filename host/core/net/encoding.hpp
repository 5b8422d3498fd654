#pragma once

#include "../result.hpp"

#include <string>
#include <string_view>

namespace velmar::net {

// The bytes decoded as UTF-8, each maximal invalid sequence replaced by one U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// True when every byte is a visible ASCII character, a space or a tab: a header value
// that can be handed to the page as it is.
bool is_plain_visible_ascii(std::string_view text);

// Base64 with the standard alphabet and "=" padding, both ways. Decoding is strict:
// no white space, no missing padding, no characters outside the alphabet.
std::string base64_encode(std::string_view bytes);
Result<std::string> base64_decode(std::string_view text);

}
