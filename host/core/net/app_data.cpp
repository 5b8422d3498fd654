/*
 * Builds the per-user data paths from XDG_DATA_HOME when it is absolute, otherwise from the home
 * folder plus .local/share, each followed by app_config::identifier. The paths are only computed;
 * no folder is created here.
 */
#include "app_data.hpp"

#include "app_config.hpp"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace velmar::net {

static Result<std::filesystem::path> home_folder()
{
    // HOME counts only when it is absolute; otherwise the user's passwd entry supplies the home
    // folder.
    if (char const* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home);
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    int status = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    // getpwuid_r returns its error number directly, not through errno.
    if (status != 0)
        return Error::from_errno("home folder", status);
    if (!found || !entry.pw_dir || *entry.pw_dir != '/')
        return Error { "home folder: HOME is not set and the user has no home folder" };
    return std::filesystem::path(entry.pw_dir);
}

Result<std::filesystem::path> application_data_folder()
{
    // XDG base directories must be absolute; a relative value is ignored.
    if (char const* data_home = std::getenv("XDG_DATA_HOME"); data_home && *data_home == '/')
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
