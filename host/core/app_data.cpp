/*
 * Resolves per-user folder paths without touching the disk. It uses XDG_DATA_HOME when that is
 * absolute, and otherwise the home folder taken from HOME or, failing that, from the account's
 * password entry; the models folder sits beneath the result.
 */
#include "app_data.hpp"

#include "app_config.hpp"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace velmar {

static bool is_absolute(char const* path)
{
    return path && *path == '/';
}

static Result<std::filesystem::path> home_folder()
{
    if (char const* home = std::getenv("HOME"); is_absolute(home))
        return std::filesystem::path(home);
    // sysconf answers -1 when the system gives no limit, and the fixed fallback size then sizes
    // the buffer.
    long const suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    struct passwd entry { };
    struct passwd* found = nullptr;
    // getpwuid_r returns the error number itself instead of setting errno. `found` stays null when
    // the uid has no entry, and the next check turns that into NotFound.
    int const status = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (status != 0)
        return Error::from_syscall("getpwuid_r", std::to_string(::getuid()), status);
    if (!found || !is_absolute(found->pw_dir))
        return Error { "cannot resolve the application-data folder: HOME is not an absolute path and the user has no home folder",
            ErrorCode::NotFound };
    return std::filesystem::path(found->pw_dir);
}

Result<std::filesystem::path> application_data_folder()
{
    if (char const* data_home = std::getenv("XDG_DATA_HOME"); is_absolute(data_home))
        return std::filesystem::path(data_home) / app_config::identifier;
    auto home = TRY(home_folder());
    return home / ".local" / "share" / app_config::identifier;
}

Result<std::filesystem::path> models_folder()
{
    auto folder = TRY(application_data_folder());
    return folder / "models";
}

}
