#include "atomic_write.hpp"

#include "file_descriptor.hpp"
#include "file_system.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmar {

static constexpr std::string_view temporary_extension = "tmp-velmar";

static std::size_t name_start(std::string const& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

std::string temporary_path_for(std::string const& target)
{
    auto const start = name_start(target);
    auto const dot = target.rfind('.');
    std::string temporary;
    if (dot != std::string::npos && dot > start)
        temporary = target.substr(0, dot + 1);
    else
        temporary = target + ".";
    temporary += temporary_extension;
    return temporary;
}

static std::string folder_of(std::string const& target)
{
    auto const start = name_start(target);
    if (start == 0)
        return ".";
    if (start == 1)
        return "/";
    return target.substr(0, start - 1);
}

// fsync() answers EINVAL or ENOTSUP for files and folders that cannot be synced
// (some special and network file systems); there is nothing more to do for them.
static bool sync_unsupported(int error_number)
{
    // ENOTSUP and EOPNOTSUPP are one value on Linux but not on every system.
    return error_number == EINVAL || error_number == ENOTSUP || error_number == EOPNOTSUPP; // NOLINT(misc-redundant-expression)
}

static int sync_descriptor(int fd)
{
    while (::fsync(fd) < 0) {
        if (errno == EINTR)
            continue;
        return sync_unsupported(errno) ? 0 : errno;
    }
    return 0;
}

static Result<void> write_all(int fd, std::string const& path, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return Error::from_syscall("write", path, errno);
        }
        if (written == 0)
            return Error { "write(" + path + "): no bytes accepted", ErrorCode::Io };
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

static Result<void> sync_folder(std::string const& folder)
{
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.is_open())
        return Error::from_syscall("open", folder, errno);
    if (int error_number = sync_descriptor(fd.get()))
        return Error::from_syscall("fsync", folder, error_number);
    return {};
}

Result<void> write_atomically(std::string const& target, std::string_view bytes, FileAccess access)
{
    TRY(check_path(target));
    auto const name = std::string_view(target).substr(name_start(target));
    // A path that ends in a folder (".", "..", a trailing slash) can never become a file;
    // refuse it before a temporary file is created in the wrong place.
    if (name.empty() || name == "." || name == "..")
        return Error::from_syscall("open", target, EISDIR);

    auto const temporary = temporary_path_for(target);
    mode_t const mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (!fd.is_open())
        return Error::from_syscall("open", temporary, errno);
    // A stray temporary file from an earlier failure keeps its old mode through O_TRUNC.
    if (access == FileAccess::OwnerOnly && ::fchmod(fd.get(), 0600) < 0)
        return Error::from_syscall("fchmod", temporary, errno);

    TRY(write_all(fd.get(), temporary, bytes));
    if (int error_number = sync_descriptor(fd.get()))
        return Error::from_syscall("fsync", temporary, error_number);
    if (int error_number = fd.close())
        return Error::from_syscall("close", temporary, error_number);

    if (::rename(temporary.c_str(), target.c_str()) < 0)
        return Error::from_syscall("rename", temporary + " → " + target, errno);

    // The rename is only durable once the folder entry itself is on disk.
    TRY(sync_folder(folder_of(target)));
    return {};
}

}
