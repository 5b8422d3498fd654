#include "atomic_write.hpp"

#include "file_descriptor.hpp"
#include "file_system.hpp"

#include <cerrno>
#include <climits>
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

// Linux follows at most 40 links while resolving one path; a longer chain is a loop.
static constexpr int max_link_depth = 40;

// The file a save of `target` should replace: `target` itself, or, when it is a
// symbolic link, the file at the end of its chain, so the link survives the save. A
// link whose file does not exist yet leads to that missing file, which the save then
// creates, as text editors do.
static Result<std::string> final_target(std::string const& target)
{
    std::string path = target;
    for (int depth = 0; depth <= max_link_depth; ++depth) {
        struct stat status { };
        if (::lstat(path.c_str(), &status) < 0 || !S_ISLNK(status.st_mode))
            return path;
        std::string holds(PATH_MAX, '\0');
        ssize_t length = ::readlink(path.c_str(), holds.data(), holds.size());
        if (length < 0)
            return Error::from_syscall("readlink", path, errno);
        if (static_cast<std::size_t>(length) == holds.size())
            return Error::from_syscall("readlink", path, ENAMETOOLONG);
        holds.resize(static_cast<std::size_t>(length));
        // A relative link counts from the folder that holds it.
        auto const start = holds.starts_with('/') ? 0 : name_start(path);
        path.resize(start);
        path += holds;
    }
    return Error::from_syscall("open", target, ELOOP);
}

static bool names_a_folder(std::string const& path)
{
    auto const name = std::string_view(path).substr(name_start(path));
    return name.empty() || name == "." || name == "..";
}

// Gives the new file the permission bits, owner and group of the file it replaces.
// Only root may hand a file to another owner (and others only to a group they belong
// to); where fchown() is refused the file stays the writer's, which is no reason to
// fail the save.
static Result<void> take_over_metadata(int fd, std::string const& temporary, struct stat const& replaced, FileAccess access)
{
    struct stat created { };
    if (::fstat(fd, &created) < 0)
        return Error::from_syscall("fstat", temporary, errno);
    if (created.st_uid != replaced.st_uid || created.st_gid != replaced.st_gid) {
        if (::fchown(fd, replaced.st_uid, replaced.st_gid) < 0 && created.st_gid != replaced.st_gid)
            (void)::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
    }
    // After fchown(), which clears the set-user-ID and set-group-ID bits.
    mode_t const mode = access == FileAccess::OwnerOnly ? 0600 : replaced.st_mode & 07777;
    if (::fchmod(fd, mode) < 0)
        return Error::from_syscall("fchmod", temporary, errno);
    return {};
}

Result<void> write_atomically(std::string const& given_target, std::string_view bytes, FileAccess access)
{
    TRY(check_path(given_target));
    // A path that ends in a folder (".", "..", a trailing slash) can never become a file;
    // refuse it before a temporary file is created in the wrong place.
    if (names_a_folder(given_target))
        return Error::from_syscall("open", given_target, EISDIR);
    // The temporary file goes beside the real file, so the rename stays on one file
    // system and replaces that file instead of the link in front of it.
    auto const target = TRY(final_target(given_target));
    if (names_a_folder(target))
        return Error::from_syscall("open", target, EISDIR);

    struct stat replaced { };
    bool const replaces_a_file = ::stat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);

    auto const temporary = temporary_path_for(target);
    // A stray temporary file from an earlier failure would pass its mode and owner on
    // through O_TRUNC (and a link there would be followed): start from a fresh one.
    if (::unlink(temporary.c_str()) < 0 && errno != ENOENT && errno != ENOTDIR)
        return Error::from_syscall("unlink", temporary, errno);
    mode_t const mode = access == FileAccess::OwnerOnly ? 0600 : 0666;
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!fd.is_open())
        return Error::from_syscall("open", temporary, errno);
    if (replaces_a_file)
        TRY(take_over_metadata(fd.get(), temporary, replaced, access));
    else if (access == FileAccess::OwnerOnly && ::fchmod(fd.get(), 0600) < 0)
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
