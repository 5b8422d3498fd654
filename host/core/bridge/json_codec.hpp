#pragma once

#include "../json.hpp"

#include <string>
#include <string_view>

namespace velmar {

// Fast JSON for the bridge, where one message can carry tens of megabytes of Base64.
// Parsing uses simdjson and falls back to nlohmann's parser for anything simdjson refuses,
// so the accepted language is the same; answers `discarded` on invalid JSON.
Json parse_json(std::string_view text);

// JSON text for the page. Invalid UTF-8 in strings is replaced with U+FFFD, like
// nlohmann's `error_handler_t::replace`, instead of failing the whole answer.
std::string encode_for_page(Json const& value);

}
