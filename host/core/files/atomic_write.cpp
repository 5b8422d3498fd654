#include "atomic_write.hpp"

#include "file_descriptor.hpp"
#include "file_system.hpp"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/random.h>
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

// A random tail for a temporary name of our own, from the system's random source.
static std::string random_suffix()
{
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    unsigned char bytes[8] {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        auto const fallback = static_cast<unsigned long long>(::getpid()) ^ static_cast<unsigned long long>(::time(nullptr));
        std::memcpy(bytes, &fallback, sizeof bytes < sizeof fallback ? sizeof bytes : sizeof fallback);
    }
    std::string suffix;
    for (unsigned char byte : bytes)
        suffix += digits[byte % (sizeof digits - 1)];
    return suffix;
}

namespace {

// The temporary file of one replacement. Removed again unless it was renamed onto the
// target, so a failed write leaves nothing behind.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(TemporaryFile const&) = delete;
    TemporaryFile& operator=(TemporaryFile const&) = delete;
    ~TemporaryFile()
    {
        if (!m_path.empty()) {
            fd = FileDescriptor();
            ::unlink(m_path.c_str());
        }
    }

    // Creates a new file at `path`. O_EXCL never opens an existing file and, with
    // O_NOFOLLOW, never follows a link planted at that name.
    bool create(std::string const& path, mode_t mode)
    {
        int const opened = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (opened < 0)
            return false;
        fd = FileDescriptor(opened);
        m_path = path;
        return true;
    }

    std::string const& path() const { return m_path; }
    void renamed() { m_path.clear(); }

    FileDescriptor fd;

private:
    std::string m_path;
};

}

static constexpr int max_name_attempts = 100;

// Creates the temporary file beside `target`, always a new file of this process. The
// usual name is tried first, after removing what an earlier failure left there (a file
// whose mode and owner must not pass on, or a link); when something stays in the way,
// for example a file of another user in a shared folder, a name with a random tail.
static Result<void> create_temporary(TemporaryFile& temporary, std::string const& target, mode_t mode)
{
    auto const usual = temporary_path_for(target);
    if (::unlink(usual.c_str()) < 0 && errno != ENOENT && errno != ENOTDIR && errno != EISDIR && errno != EPERM && errno != EACCES)
        return Error::from_syscall("unlink", usual, errno);
    if (temporary.create(usual, mode))
        return {};
    if (errno != EEXIST)
        return Error::from_syscall("open", usual, errno);
    for (int attempt = 0; attempt < max_name_attempts; ++attempt) {
        auto const own = usual + "-" + random_suffix();
        if (temporary.create(own, mode))
            return {};
        if (errno != EEXIST)
            return Error::from_syscall("open", own, errno);
    }
    return Error::from_syscall("open", usual, EEXIST);
}

// Writes the temporary file with `fill`, forces it to stable storage, renames it onto
// `target` (which must not be a folder) and forces the folder entry to stable storage.
// The temporary file is removed on any failure.
static Result<void> replace_with(std::string const& target, FileAccess access, std::optional<mode_t> mode_of_copy,
    std::function<Result<void>(int fd, std::string const& temporary)> const& fill)
{
    struct stat replaced { };
    bool const replaces_a_file = ::lstat(target.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode);

    TemporaryFile temporary;
    TRY(create_temporary(temporary, target, access == FileAccess::OwnerOnly ? 0600 : 0666));
    int const fd = temporary.fd.get();
    if (replaces_a_file)
        TRY(take_over_metadata(fd, temporary.path(), replaced, access));
    else if (access == FileAccess::OwnerOnly && ::fchmod(fd, 0600) < 0)
        return Error::from_syscall("fchmod", temporary.path(), errno);
    if (mode_of_copy && access != FileAccess::OwnerOnly && ::fchmod(fd, *mode_of_copy) < 0)
        return Error::from_syscall("fchmod", temporary.path(), errno);

    TRY(fill(fd, temporary.path()));
    if (int error_number = sync_descriptor(fd))
        return Error::from_syscall("fsync", temporary.path(), error_number);
    if (int error_number = temporary.fd.close())
        return Error::from_syscall("close", temporary.path(), error_number);

    if (::rename(temporary.path().c_str(), target.c_str()) < 0)
        return Error::from_syscall("rename", temporary.path() + " → " + target, errno);
    temporary.renamed();

    // The rename is only durable once the folder entry itself is on disk.
    TRY(sync_folder(folder_of(target)));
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
    return replace_with(target, access, std::nullopt,
        [bytes](int fd, std::string const& temporary) { return write_all(fd, temporary, bytes); });
}

static constexpr std::size_t copy_block_bytes = 1 << 20;

Result<void> copy_atomically(std::string const& source, std::string const& target)
{
    TRY(check_path(source));
    TRY(check_path(target));
    if (names_a_folder(target))
        return Error::from_syscall("open", target, EISDIR);
    FileDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!from.is_open())
        return Error::from_syscall("open", source, errno);
    struct stat status { };
    if (::fstat(from.get(), &status) < 0)
        return Error::from_syscall("fstat", source, errno);
    if (S_ISDIR(status.st_mode))
        return Error::from_syscall("copy_file", source + " → " + target, EISDIR);

    std::string block(copy_block_bytes, '\0');
    return replace_with(target, FileAccess::Default, status.st_mode & 0777, [&](int fd, std::string const& temporary) -> Result<void> {
        while (true) {
            ssize_t got = ::read(from.get(), block.data(), block.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return Error::from_syscall("read", source, errno);
            if (got == 0)
                return {};
            TRY(write_all(fd, temporary, std::string_view(block.data(), static_cast<std::size_t>(got))));
        }
    });
}

}
