/*
 * Wraps the system calls behind the file and store commands, and most of them start with
 * check_path, so a NUL byte is refused before any call. Errors are built by Error::from_syscall
 * from the call's name, the path and an errno value. read_file grows its buffer as reads return
 * data. copy_file only screens its arguments and leaves the replacement itself to copy_atomically.
 */
#include "file_system.hpp"

#include "atomic_write.hpp"
#include "file_descriptor.hpp"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace velmar {

Result<void> check_path(std::string const& path)
{
    if (path.find('\0') != std::string::npos)
        return Error { "path contains a NUL byte", ErrorCode::InvalidArgs };
    return {};
}

static Error from_error_code(std::string_view call, std::string_view subject, std::error_code const& code)
{
    // The error code's value is passed on as an errno number.
    return Error::from_syscall(call, subject, code.value());
}

Result<std::string> read_file(std::string const& path)
{
    TRY(check_path(path));
    // O_NONBLOCK keeps a named pipe from blocking the event loop; regular files
    // ignore it.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.is_open())
        return Error::from_syscall("open", path, errno);
    struct stat status { };
    if (::fstat(fd.get(), &status) < 0)
        return Error::from_syscall("fstat", path, errno);
    if (S_ISDIR(status.st_mode))
        return Error::from_syscall("read", path, EISDIR);

    std::string data;
    // A regular file with a known size is first read into a buffer one byte larger than that size;
    // anything else, including a file that reports size 0, starts with 64 KiB. Example: for a
    // 10-byte file the buffer is 11 bytes and the first read returns 10. The buffer then grows by
    // 64 KiB for the read that returns 0, and the result is trimmed to 10.
    std::size_t chunk = S_ISREG(status.st_mode) && status.st_size > 0 ? static_cast<std::size_t>(status.st_size) + 1 : 65536;
    std::size_t used = 0;
    for (;;) {
        if (data.size() - used < chunk)
            data.resize(used + chunk);
        ssize_t got = ::read(fd.get(), data.data() + used, data.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Error::from_syscall("read", path, errno);
        }
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
        chunk = 65536; // the file grew while being read
    }
    data.resize(used);
    return data;
}

Result<std::optional<std::string>> read_file_if_exists(std::string const& path)
{
    TRY(check_path(path));
    struct stat status { };
    // Any stat failure, not only a missing file, answers nullopt; a file that exists but cannot be
    // read still fails in read_file.
    if (::stat(path.c_str(), &status) < 0)
        return std::optional<std::string> {};
    return std::optional<std::string> { TRY(read_file(path)) };
}

Result<void> make_dirs(std::string const& path)
{
    TRY(check_path(path));
    // An empty path is refused with ENOENT before create_directories sees it.
    if (path.empty())
        return Error::from_syscall("mkdir", path, ENOENT);
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        return from_error_code("mkdir", path, error);
    // The stat afterwards ensures that the path, with links followed, is a folder in the end; a
    // file at that path fails with ENOTDIR.
    struct stat status { };
    if (::stat(path.c_str(), &status) < 0)
        return Error::from_syscall("stat", path, errno);
    if (!S_ISDIR(status.st_mode))
        return Error::from_syscall("mkdir", path, ENOTDIR);
    return {};
}

bool is_regular_file(std::string const& path)
{
    // A NUL byte answers false instead of an error, since this function never fails.
    if (path.find('\0') != std::string::npos)
        return false;
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

Result<std::uint64_t> file_size(std::string const& path)
{
    TRY(check_path(path));
    struct stat status { };
    if (::stat(path.c_str(), &status) < 0)
        return Error::from_syscall("stat", path, errno);
    return static_cast<std::uint64_t>(status.st_size);
}

Result<void> copy_file(std::string const& from, std::string const& to)
{
    TRY(check_path(from));
    TRY(check_path(to));
    struct stat source { };
    if (::stat(from.c_str(), &source) < 0)
        return Error::from_syscall("stat", from, errno);
    if (S_ISDIR(source.st_mode))
        return Error::from_syscall("copy_file", from + " → " + to, EISDIR);
    // The content is already where it was asked to be.
    struct stat destination { };
    // lstat, not stat: nothing is copied only when `to` is the source file itself or a hard link
    // to it. A symbolic link to the source is replaced by copy_atomically.
    if (::lstat(to.c_str(), &destination) == 0 && destination.st_dev == source.st_dev && destination.st_ino == source.st_ino)
        return {};
    return copy_atomically(from, to);
}

Result<void> remove_file_if_exists(std::string const& path)
{
    TRY(check_path(path));
    if (::unlink(path.c_str()) < 0 && errno != ENOENT)
        return Error::from_syscall("unlink", path, errno);
    return {};
}

std::string parent_folder(std::string const& path)
{
    // Examples: "a/b" gives "a", "/a" gives "/", "a" gives "".
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

}
