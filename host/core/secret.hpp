#pragma once

#include <string>

namespace velmar {

// 32 random bytes from the system's cryptographic source, as 64 hex digits.
std::string make_bridge_secret();

}
