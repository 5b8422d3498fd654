#pragma once

#include <cstddef>
#include <string_view>

namespace velmar {

// Constant-time comparison, so the per-start secret cannot be guessed byte by byte from timing.
inline bool same_secret(std::string_view given, std::string_view expected)
{
    if (given.size() != expected.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < given.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return difference == 0;
}

}
