#pragma once

#include "../result.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmar {

// One web UI file stored inside the executable, Brotli-compressed.
struct StoredFile {
    std::string_view path; // absolute, "/index.html", "/assets/…"
    std::string_view mime_type;
    unsigned char const* compressed;
    std::size_t compressed_size;
    std::size_t original_size;
};

// The files generated into the executable at build time.
std::span<StoredFile const> stored_ui_files();

// The policy sent as a real header with every stored-UI response.
extern char const* const content_security_policy;

// Maps the path part of a request URI to a stored-file key: percent-decodes it, drops
// a query or fragment, answers "/index.html" for "/", and refuses anything that could
// climb out of the root (".." segments, encoded slashes, NUL bytes).
std::optional<std::string> stored_ui_key(std::string_view request_path);

std::optional<StoredFile> find_stored_file(std::span<StoredFile const> files, std::string_view key);

Result<std::string> decompress(StoredFile const& file);

}
