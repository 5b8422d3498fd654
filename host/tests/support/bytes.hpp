#pragma once

#include <string>

namespace velmar::testing {

// The 256 byte values in order, for round trips that must keep every byte.
inline std::string all_byte_values()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

}
