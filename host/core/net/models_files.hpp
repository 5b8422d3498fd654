#pragma once

#include "../files/file_descriptor.hpp"
#include "../result.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::net {

// The page reads downloaded model files at velmar-models://models/<file name>, the
// name percent-encoded as one path segment. Nothing outside the models folder is
// reachable that way.
inline constexpr char const* models_scheme = "velmar-models";
inline constexpr char const* models_scheme_host = "models";

// The percent-decoded segments of a URL path ("/a/b"). Refused: a path not starting
// with "/", empty segments (which also rules out "//" and a trailing "/"), "." and "..",
// segments that decode to a slash, a backslash or NUL, and malformed escapes.
Result<std::vector<std::string>> models_path_segments(std::string_view encoded_path);

struct ModelsFile {
    FileDescriptor file;
    std::uint64_t size { 0 };
    std::string content_type;
};

// Opens the regular file that `encoded_path` names below `models_folder`, one segment
// at a time relative to the folder and never following a symbolic link, so neither a
// crafted path nor a link placed in the folder leads anywhere else.
Result<ModelsFile> open_models_file(std::filesystem::path const& models_folder, std::string_view encoded_path);

}
