/*
 * Serves files from the models folder to requests that carry a percent-encoded path.
 * models_path_segments decodes and vets each segment. open_models_file then walks the segments
 * with openat, starting from a descriptor of the folder, and refuses links below it. It returns
 * the open file with its size and a content type chosen by extension.
 */
#include "models_files.hpp"

#include "../text/hex.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace velmar::net {

static Error refused()
{
    return Error { "path outside the models folder", ErrorCode::InvalidArgs };
}

Result<std::vector<std::string>> models_path_segments(std::string_view encoded_path)
{
    // Example: "/org/x%20y.json" gives ["org", "x y.json"]. "org/x", which has no leading slash,
    // and "/org/", whose last segment is empty, are both refused.
    if (!encoded_path.starts_with('/'))
        return refused();
    std::vector<std::string> segments;
    std::size_t start = 1;
    while (true) {
        auto end = encoded_path.find('/', start);
        auto raw = encoded_path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::string segment;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '%') {
                segment += raw[i];
                continue;
            }
            // A "%" needs two more characters in the segment, so "%4" at its end is refused. A
            // negative hex_digit_value marks a character that is not a hex digit.
            if (i + 2 >= raw.size())
                return refused();
            int high = hex_digit_value(raw[i + 1]);
            int low = hex_digit_value(raw[i + 2]);
            if (high < 0 || low < 0)
                return refused();
            segment += static_cast<char>(high * 16 + low);
            i += 2;
        }
        // The checks run after decoding, so "%2E%2E" and "%2F" are refused just like ".." and "/".
        // A decoded NUL would also cut short the C string passed to openat.
        if (segment.empty() || segment == "." || segment == ".." || segment.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
            return refused();
        segments.push_back(std::move(segment));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return segments;
}

static std::string content_type_for(std::string_view name)
{
    auto has_suffix = [&](std::string_view suffix) { return name.ends_with(suffix); };
    if (has_suffix(".json"))
        return "application/json";
    if (has_suffix(".txt"))
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

Result<ModelsFile> open_models_file(std::filesystem::path const& models_folder, std::string_view encoded_path)
{
    auto segments = TRY(models_path_segments(encoded_path));
    // The models folder itself is trusted and may be reached through a link; below it
    // every step refuses links.
    FileDescriptor folder(::open(models_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.is_open())
        return Error::from_syscall("open", models_folder.string(), errno);
    // Each directory step opens relative to the previous directory's descriptor rather than by a
    // joined path string.
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        FileDescriptor next(::openat(folder.get(), segments[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.is_open())
            return Error::from_syscall("openat", segments[i], errno);
        // The move assignment closes the previous directory's descriptor.
        folder = std::move(next);
    }
    // O_NONBLOCK: a named pipe placed in the folder must not hang the request.
    FileDescriptor file(::openat(folder.get(), segments.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.is_open())
        return Error::from_syscall("openat", segments.back(), errno);
    struct stat info { };
    if (::fstat(file.get(), &info) != 0)
        return Error::from_syscall("fstat", segments.back(), errno);
    // Directories, devices and pipes are all reported as not found.
    if (!S_ISREG(info.st_mode))
        return Error { "not a regular file", ErrorCode::NotFound };
    // Blocking mode is restored for the regular file so that later reads wait normally.
    int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    ModelsFile opened;
    opened.file = std::move(file);
    opened.size = static_cast<std::uint64_t>(info.st_size);
    // The type comes from the last segment's suffix alone; for example, "config.json" gives
    // "application/json".
    opened.content_type = content_type_for(segments.back());
    return opened;
}

}
