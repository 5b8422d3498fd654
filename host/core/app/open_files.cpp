#include "open_files.hpp"

#include <sys/stat.h>
#include <utility>

namespace velmar {

static bool ends_with_velmar_extension(std::string const& path)
{
    // Only ASCII letters lower-case to the letters of ".velmar", so a byte-wise ASCII
    // comparison equals the full Unicode lower-casing rule for this suffix.
    static constexpr std::string_view extension = ".velmar";
    if (path.size() < extension.size())
        return false;
    auto tail = std::string_view(path).substr(path.size() - extension.size());
    for (std::size_t i = 0; i < extension.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != extension[i])
            return false;
    }
    return true;
}

bool is_thesis_file_argument(std::string const& path)
{
    if (!ends_with_velmar_extension(path))
        return false;
    struct stat info { };
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> filter_thesis_files(std::vector<std::string> const& arguments)
{
    std::vector<std::string> kept;
    for (auto const& argument : arguments) {
        if (is_thesis_file_argument(argument))
            kept.push_back(argument);
    }
    return kept;
}

void PendingOpenFiles::append(std::vector<std::string> const& paths)
{
    std::lock_guard lock(m_mutex);
    m_paths.insert(m_paths.end(), paths.begin(), paths.end());
}

std::vector<std::string> PendingOpenFiles::take_all()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_paths, {});
}

}
