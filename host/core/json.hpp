#pragma once

#include <nlohmann/json.hpp>

namespace velmar {

// Objects keep their keys in insertion order: result objects are specified key by key.
using Json = nlohmann::ordered_json;

}
