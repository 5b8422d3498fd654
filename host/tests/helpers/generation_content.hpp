#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::testing {

// Content of one generation in the crash test: a header naming the generation, then
// filler that differs per generation, so any mix of two generations or a cut-off
// write is caught by a byte-for-byte comparison.
inline std::string generation_content(std::uint64_t generation, std::size_t size)
{
    std::string header = "generation " + std::to_string(generation) + "\n";
    std::string content = header;
    content.resize(size > header.size() ? size : header.size());
    std::uint64_t state = generation * 0x9E3779B97F4A7C15ULL + 1;
    for (std::size_t i = header.size(); i < content.size(); i += 8) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        std::memcpy(content.data() + i, &state, std::min<std::size_t>(8, content.size() - i));
    }
    return content;
}

inline std::optional<std::uint64_t> generation_of(std::string_view content)
{
    constexpr std::string_view prefix = "generation ";
    if (!content.starts_with(prefix))
        return std::nullopt;
    auto end = content.find('\n');
    if (end == std::string_view::npos)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : content.substr(prefix.size(), end - prefix.size())) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

}
