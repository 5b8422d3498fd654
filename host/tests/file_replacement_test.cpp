// What replacing a file keeps of the old one: its permission bits, owner and group,
// and a symbolic link in front of it.

#include "files/atomic_write.hpp"
#include "support/bridge_harness.hpp"
#include "support/temp_dir.hpp"
#include "text/base64.hpp"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmar;
using namespace velmar::testing;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

std::string octal(mode_t mode)
{
    std::ostringstream text;
    text << std::oct << mode;
    return text.str();
}

struct stat status_of(std::string const& path)
{
    struct stat status { };
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

// Sets the process's umask for one test.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask)
        : m_previous(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(ScopedUmask const&) = delete;
    ScopedUmask& operator=(ScopedUmask const&) = delete;

private:
    mode_t m_previous;
};

// Every command that writes a file at a path the page names, each writing `text`.
struct Writer {
    char const* name;
    Result<Json> (*write)(BridgeHarness&, std::string const& path, std::string const& text);
};

Writer const writers[] = {
    { "write_text_file", [](BridgeHarness& bridge, std::string const& path, std::string const& text) {
         return bridge.call("write_text_file", { { "path", path }, { "contents", text } });
     } },
    { "write_binary_file", [](BridgeHarness& bridge, std::string const& path, std::string const& text) {
         return bridge.call("write_binary_file", { { "path", path }, { "base64", encode_base64(text) } });
     } },
    { "write_files_in_dir", [](BridgeHarness& bridge, std::string const& path, std::string const& text) {
         auto const file = fs::path(path);
         Json files = Json::array({ Json::array({ file.filename().string(), encode_base64(text) }) });
         return bridge.call("write_files_in_dir", { { "dir", file.parent_path().string() }, { "files", files } });
     } },
    { "copy_file", [](BridgeHarness& bridge, std::string const& path, std::string const& text) {
         auto const source = fs::path(path).parent_path().parent_path() / "sorgente.bin";
         std::ofstream(source, std::ios::binary) << text;
         ::chmod(source.c_str(), 0644);
         return bridge.call("copy_file", { { "from", source.string() }, { "to", path } });
     } },
};

class FileReplacement : public ::testing::Test {
protected:
    TempDir dir;
    BridgeHarness bridge;
    ScopedUmask umask { 022 };
};

TEST_F(FileReplacement, SavingKeepsThePermissionBitsOfTheFileItReplaces)
{
    // The atomic writers keep the mode of the file they replace; copy_file takes the
    // mode of its source (0644 here) like the system's copy, so it is not listed.
    mode_t const modes[] = { 0600, 0640, 0604, 0755, 0444 };
    for (auto const& writer : writers) {
        if (std::string_view(writer.name) == "copy_file")
            continue;
        for (mode_t const mode : modes) {
            SCOPED_TRACE(std::string(writer.name) + " over mode " + octal(mode));
            fs::create_directories(dir.path() / "tesi");
            auto const path = dir.write("tesi/Tesi.velmar", "vecchio");
            ASSERT_EQ(::chmod(path.c_str(), mode), 0);
            auto written = writer.write(bridge, path, "nuovo");
            ASSERT_FALSE(written.is_error()) << written.error().message;
            EXPECT_EQ(slurp(path), "nuovo");
            EXPECT_EQ(status_of(path).st_mode & 07777, mode);
            fs::remove_all(dir.path() / "tesi");
        }
    }
}

TEST_F(FileReplacement, ANewFileGetsTheUsualModeEvenOverAStrayTemporaryFile)
{
    struct Case {
        mode_t mask;
        mode_t expected;
    };
    Case const cases[] = { { 022, 0644 }, { 027, 0640 }, { 077, 0600 } };
    for (auto const& writer : writers) {
        if (std::string_view(writer.name) == "copy_file")
            continue;
        for (auto const& test : cases) {
            SCOPED_TRACE(std::string(writer.name) + " with umask " + octal(test.mask));
            ScopedUmask mask(test.mask);
            fs::create_directories(dir.path() / "tesi");
            // A temporary file left by an earlier failed save, with a narrower mode.
            auto const stray = dir.write("tesi/Tesi.tmp-velmar", "resto");
            ASSERT_EQ(::chmod(stray.c_str(), 0400), 0);
            auto const path = dir / "tesi/Tesi.velmar";
            auto written = writer.write(bridge, path, "nuovo");
            ASSERT_FALSE(written.is_error()) << written.error().message;
            EXPECT_EQ(slurp(path), "nuovo");
            EXPECT_EQ(status_of(path).st_mode & 07777, test.expected);
            EXPECT_FALSE(fs::exists(stray));
            fs::remove_all(dir.path() / "tesi");
        }
    }
}

// Only root can hand a file to another owner, so only root can show that the owner is
// kept; CI runs the tests as root.
TEST_F(FileReplacement, RootSavingKeepsTheOwnerAndGroupOfTheFileItReplaces)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file another owner";
    uid_t const owner = 4242;
    gid_t const group = 4343;
    for (auto const& writer : writers) {
        SCOPED_TRACE(writer.name);
        fs::create_directories(dir.path() / "tesi");
        auto const path = dir.write("tesi/Tesi.velmar", "vecchio");
        ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        auto written = writer.write(bridge, path, "nuovo");
        ASSERT_FALSE(written.is_error()) << written.error().message;
        EXPECT_EQ(slurp(path), "nuovo");
        auto const status = status_of(path);
        EXPECT_EQ(status.st_uid, owner);
        EXPECT_EQ(status.st_gid, group);
        fs::remove_all(dir.path() / "tesi");
    }
}

// The link stays a link and the file it leads to gets the bytes, with its mode kept.
// The real file sits in another folder than the link; where a memory file system is
// mounted, also on another file system, where a temporary file beside the link could
// not be renamed onto it.
TEST_F(FileReplacement, SavingThroughASymbolicLinkWritesTheFileItLeadsTo)
{
    TempDir memory(fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path());
    struct Case {
        char const* name;
        fs::path real_folder;
        // Links to create, in order, as (link path, what it holds).
        std::vector<std::pair<fs::path, std::string>> links;
    };
    auto const links = dir.path() / "collegamenti";
    auto const real = dir.path() / "vera";
    auto const other = memory.path() / "vera";
    Case const cases[] = {
        { "absolute", real, { { links / "Tesi.velmar", (real / "Tesi.velmar").string() } } },
        { "relative", real, { { links / "Tesi.velmar", "../vera/Tesi.velmar" } } },
        { "relative in the same folder", links, { { links / "Tesi.velmar", "Vera.velmar" } } },
        { "chain", real,
            { { links / "Tesi.velmar", "passo/uno.velmar" }, { links / "passo/uno.velmar", (links / "due").string() },
                { links / "due", "../vera/Tesi.velmar" } } },
        { "other file system", other, { { links / "Tesi.velmar", (other / "Tesi.velmar").string() } } },
    };
    for (auto const& writer : writers) {
        if (std::string_view(writer.name) == "copy_file")
            continue; // a copy replaces the link instead: see below
        for (auto const& test : cases) {
            SCOPED_TRACE(std::string(writer.name) + ", " + test.name);
            fs::create_directories(links / "passo");
            fs::create_directories(test.real_folder);
            auto const real_name = test.real_folder == links ? "Vera.velmar" : "Tesi.velmar";
            auto const real_file = (test.real_folder / real_name).string();
            std::ofstream(real_file) << "vecchio";
            ASSERT_EQ(::chmod(real_file.c_str(), 0600), 0);
            for (auto const& [link, holds] : test.links)
                fs::create_symlink(holds, link);

            auto const link = (links / "Tesi.velmar").string();
            auto written = writer.write(bridge, link, "nuovo");
            ASSERT_FALSE(written.is_error()) << written.error().message;
            EXPECT_TRUE(S_ISLNK(status_of(link).st_mode));
            EXPECT_EQ(fs::read_symlink(link), test.links.front().second);
            EXPECT_EQ(slurp(real_file), "nuovo");
            EXPECT_EQ(status_of(real_file).st_mode & 07777, 0600u);
            EXPECT_FALSE(fs::exists(temporary_path_for(real_file)));
            EXPECT_FALSE(fs::exists(temporary_path_for(link)));
            fs::remove_all(links);
            fs::remove_all(real);
            fs::remove_all(other);
        }
    }
}

// A link whose file does not exist yet is written as editors do: the file it names is
// created and the link is left in place. A link into a missing folder, and a loop of
// links, fail with the system's text.
TEST_F(FileReplacement, DanglingAndLoopingLinks)
{
    for (auto const& writer : writers) {
        if (std::string_view(writer.name) == "copy_file")
            continue;
        SCOPED_TRACE(writer.name);
        fs::create_directories(dir.path() / "tesi");
        auto const link = dir / "tesi/Tesi.velmar";
        fs::create_symlink("Nuova.velmar", link);
        auto written = writer.write(bridge, link, "nuovo");
        ASSERT_FALSE(written.is_error()) << written.error().message;
        EXPECT_TRUE(S_ISLNK(status_of(link).st_mode));
        EXPECT_EQ(slurp(dir / "tesi/Nuova.velmar"), "nuovo");
        EXPECT_EQ(status_of(dir / "tesi/Nuova.velmar").st_mode & 07777, 0644u);
        fs::remove_all(dir.path() / "tesi");
    }

    for (auto const& writer : writers) {
        if (std::string_view(writer.name) == "copy_file")
            continue;
        SCOPED_TRACE(writer.name);
        fs::create_directories(dir.path() / "tesi");
        auto const into_missing = dir / "tesi/manca.velmar";
        fs::create_symlink(dir / "manca/Tesi.velmar", into_missing);
        auto missing = writer.write(bridge, into_missing, "x");
        ASSERT_TRUE(missing.is_error());
        EXPECT_EQ(missing.error().message, "open(" + dir / "manca/Tesi.tmp-velmar" + "): No such file or directory");
        EXPECT_EQ(missing.error().code, ErrorCode::NotFound);
        EXPECT_TRUE(S_ISLNK(status_of(into_missing).st_mode));

        auto const loop = dir / "tesi/giro.velmar";
        fs::create_symlink("altro.velmar", loop);
        fs::create_symlink("giro.velmar", dir / "tesi/altro.velmar");
        auto looping = writer.write(bridge, loop, "x");
        ASSERT_TRUE(looping.is_error());
        EXPECT_EQ(looping.error().message, "open(" + loop + "): Too many levels of symbolic links");
        EXPECT_EQ(looping.error().code, ErrorCode::Io);
        EXPECT_TRUE(S_ISLNK(status_of(loop).st_mode));
        EXPECT_FALSE(fs::exists(dir / "tesi/giro.tmp-velmar"));
        fs::remove_all(dir.path() / "tesi");
    }
}

// A copy never writes through a link at its destination, wherever the link leads: the
// link itself is replaced by the copied file and the file it led to stays as it was.
TEST_F(FileReplacement, CopyReplacesALinkAtTheDestinationInsteadOfWritingThroughIt)
{
    struct Case {
        char const* name;
        char const* holds;  // what the link at the destination holds, relative to the folder
        char const* led_to; // a file the link leads to, created first; "" for none
    };
    Case const cases[] = {
        { "to a file of the user", "../privato/.bashrc", "../privato/.bashrc" },
        { "dangling", "../privato/nuovo", "" },
        { "chain", "passo", "../privato/.profile" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        fs::create_directories(dir.path() / "condivisa");
        fs::create_directories(dir.path() / "privato");
        auto const destination = dir / "condivisa/Tesi.velmar";
        std::string victim;
        if (*test.led_to) {
            victim = (dir.path() / "condivisa" / test.led_to).string();
            std::ofstream(victim) << "intatto";
        }
        if (std::string_view(test.name) == "chain")
            fs::create_symlink(test.led_to, dir.path() / "condivisa/passo");
        fs::create_symlink(test.holds, destination);

        auto const source = dir.write("sorgente.velmar", "copia");
        ::chmod(source.c_str(), 0640);
        auto copied = bridge.call("copy_file", { { "from", source }, { "to", destination } });
        ASSERT_FALSE(copied.is_error()) << copied.error().message;
        EXPECT_TRUE(S_ISREG(status_of(destination).st_mode));
        EXPECT_EQ(slurp(destination), "copia");
        EXPECT_EQ(status_of(destination).st_mode & 07777, 0640u);
        if (!victim.empty())
            EXPECT_EQ(slurp(victim), "intatto");
        EXPECT_FALSE(fs::exists(dir / "privato/nuovo"));
        fs::remove_all(dir.path() / "condivisa");
        fs::remove_all(dir.path() / "privato");
    }
}

// What another user or program can leave at the temporary name in a shared folder never
// redirects a write or stops it: a link is not followed, and what cannot be removed is
// stepped round. No temporary file is left either way.
TEST_F(FileReplacement, WhateverLiesAtTheTemporaryNameIsNeverWrittenThrough)
{
    struct Case {
        char const* name;
        void (*plant)(fs::path const& temporary, fs::path const& victim);
    };
    Case const cases[] = {
        { "link to a file of the user", [](fs::path const& temporary, fs::path const& victim) { fs::create_symlink(victim, temporary); } },
        { "dangling link", [](fs::path const& temporary, fs::path const& victim) {
             fs::create_symlink(victim.parent_path() / "creato", temporary);
         } },
        { "folder", [](fs::path const& temporary, fs::path const&) {
             fs::create_directories(temporary / "dentro");
         } },
    };
    for (auto const& writer : writers) {
        for (auto const& test : cases) {
            SCOPED_TRACE(std::string(writer.name) + ", " + test.name);
            fs::create_directories(dir.path() / "condivisa");
            fs::create_directories(dir.path() / "privato");
            auto const victim = dir.path() / "privato/chiavi";
            std::ofstream(victim) << "intatto";
            auto const target = dir / "condivisa/Tesi.velmar";
            auto const temporary = fs::path(temporary_path_for(target));
            test.plant(temporary, victim);

            auto written = writer.write(bridge, target, "nuovo");
            ASSERT_FALSE(written.is_error()) << written.error().message;
            EXPECT_TRUE(S_ISREG(status_of(target).st_mode));
            EXPECT_EQ(slurp(target), "nuovo");
            EXPECT_EQ(slurp(victim), "intatto");
            EXPECT_FALSE(fs::exists(dir.path() / "privato/creato"));
            for (auto const& entry : fs::directory_iterator(dir.path() / "condivisa")) {
                auto const name = entry.path().filename().string();
                EXPECT_TRUE(name == "Tesi.velmar" || entry.path() == temporary) << "left behind: " << name;
            }
            fs::remove_all(dir.path() / "condivisa");
            fs::remove_all(dir.path() / "privato");
        }
    }
}

}
