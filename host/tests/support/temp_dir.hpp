#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velmar::testing {

// The whole content of a file, or "" when it cannot be read.
inline std::string slurp(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// A fresh folder removed at the end of the test.
class TempDir {
public:
    TempDir()
        : TempDir(std::filesystem::temp_directory_path())
    {
    }
    // A fresh folder inside `base` (for example a memory file system).
    explicit TempDir(std::filesystem::path const& base)
    {
        auto pattern = (base / "velmar-test-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::filesystem::path const& path() const { return m_path; }
    std::string operator/(std::string const& name) const { return (m_path / name).string(); }

    std::string write(std::string const& name, std::string const& content) const
    {
        auto target = m_path / name;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << content;
        return target.string();
    }

private:
    std::filesystem::path m_path;
};

}
