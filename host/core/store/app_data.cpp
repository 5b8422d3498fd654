/*
 * Resolves the per-user application-data folder from XDG_DATA_HOME, or else from the home folder
 * found through HOME or the password database. Also checks dictionary identifiers one character at
 * a time.
 */
#include "app_data.hpp"

#include "app_config.hpp"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace velmar {

static std::string environment(char const* name)
{
    char const* value = std::getenv(name);
    // An unset variable answers the empty string, which callers treat like an empty value.
    return value ? std::string(value) : std::string();
}

static Result<std::string> home_folder()
{
    if (auto home = environment("HOME"); !home.empty())
        return home;
    // sysconf may answer -1 when it has no suggestion; the buffer then falls back to 16384 bytes.
    long const suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    int const status = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (status != 0)
        return Error::from_errno("cannot resolve the application-data folder", status);
    if (!found || !found->pw_dir || !*found->pw_dir)
        return Error { "cannot resolve the application-data folder: the user has no home folder" };
    return std::string(found->pw_dir);
}

Result<std::string> app_data_folder()
{
    // XDG base directories must be absolute; a relative value is ignored.
    auto data_home = environment("XDG_DATA_HOME");
    if (data_home.empty() || data_home.front() != '/')
        data_home = TRY(home_folder()) + "/.local/share";
    // With XDG_DATA_HOME set to "/x/" or "/x", the result is "/x/" followed by the identifier
    // either way.
    if (data_home.back() != '/')
        data_home += '/';
    return data_home + app_config::identifier;
}

bool is_valid_dictionary_id(std::string_view id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id) {
        // Only ASCII ranges are tested, so the bytes of multi-byte UTF-8 characters are refused
        // too.
        bool const allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

}
