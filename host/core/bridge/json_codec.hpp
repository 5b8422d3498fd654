#pragma once

#include "../json.hpp"
#include "../result.hpp"

#include <string>
#include <string_view>

namespace velmar {

// Fast JSON for the bridge, where one message can carry tens of megabytes of Base64.
// Parsing uses simdjson and falls back to nlohmann's parser for anything simdjson refuses,
// so the accepted language is the same; answers `discarded` on invalid JSON.
Json parse_json(std::string_view text);

// JSON text for the page. Ill-formed UTF-8 in strings is repaired as `to_valid_utf8`
// does, instead of failing the whole answer.
std::string encode_for_page(Json const& value);

// The error answer for the page: {"code": "io", "message": "..."}.
std::string encode_error_for_page(Error const& error);

}
