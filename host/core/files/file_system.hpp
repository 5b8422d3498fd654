#pragma once

#include "../result.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace velmar {

// Thin wrappers over the system calls the file and store commands need. Every
// failure carries the system's own error text. Paths are used as given; a path with
// a NUL byte is refused (the system would silently cut it short).

// The whole file. A folder fails with "Is a directory".
Result<std::string> read_file(std::string const& path);

// Like read_file, but a missing file is no error: answers nullopt.
Result<std::optional<std::string>> read_file_if_exists(std::string const& path);

// Creates the folder and its missing parents; an existing folder is fine.
Result<void> make_dirs(std::string const& path);

// True only for an existing regular file (symbolic links followed); never fails.
bool is_regular_file(std::string const& path);

Result<std::uint64_t> file_size(std::string const& path);

// Copies the content and permissions of `from` onto `to`, replacing it in one step; a
// symbolic link at `to` is replaced too, never written through.
Result<void> copy_file(std::string const& from, std::string const& to);

// Removes a file; a missing one is no error.
Result<void> remove_file_if_exists(std::string const& path);

// The folder part of a path ("" when the path has none).
std::string parent_folder(std::string const& path);

// Refuses a path with a NUL byte, which the system calls would silently cut short.
Result<void> check_path(std::string const& path);

}
