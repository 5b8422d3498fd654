/*
 * Exercises the file layer from two sides: `write_atomically` and `temporary_path_for` are called
 * directly, and the other tests send named commands with JSON arguments through a `BridgeHarness`,
 * as the page would. Each write goes to a temporary name beside the target and is then renamed
 * onto it, so the tests check that no temporary file is left after a success or a failure. Errors
 * are checked by their exact text, which has the form "call(path): system text", and by their
 * `ErrorCode`. Every test works inside its own `TempDir`.
 */
#include "files/atomic_write.hpp"
#include "files/file_commands.hpp"
#include "support/bridge_harness.hpp"
#include "support/bytes.hpp"
#include "support/temp_dir.hpp"
#include "text/base64.hpp"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <span>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace velmar;
using namespace velmar::testing;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// The temporary name swaps the last extension of the final path component for ".tmp-velmar", or
// appends it when there is none. So "archivio.tar.gz" loses only ".gz", a dot in a folder name
// ("cartella.v2") is ignored, a leading dot (".bozza") does not start an extension, and a trailing
// dot ("fine.") is an empty extension that gets replaced.
TEST(AtomicWrite, TemporaryNameReplacesTheExtension)
{
    struct Case {
        char const* target;
        char const* temporary;
    };
    Case const cases[] = {
        { "Tesi.velmar", "Tesi.tmp-velmar" },
        { "settings.json", "settings.tmp-velmar" },
        { "LEGGIMI", "LEGGIMI.tmp-velmar" },
        { "/home/anna/Tesi/Tesi.velmar", "/home/anna/Tesi/Tesi.tmp-velmar" },
        { "archivio.tar.gz", "archivio.tar.tmp-velmar" },
        { ".bozza", ".bozza.tmp-velmar" },
        { "cartella.v2/LEGGIMI", "cartella.v2/LEGGIMI.tmp-velmar" },
        { "fine.", "fine.tmp-velmar" },
        { "perché.pdf", "perché.tmp-velmar" },
    };
    for (auto const& test : cases)
        EXPECT_EQ(temporary_path_for(test.target), test.temporary) << test.target;
}

// All four targets name a folder: empty, ".", "..", or a trailing slash. They are refused with the
// system's "Is a directory" text before a temporary file exists, so the folder must still be empty
// afterwards.
TEST(AtomicWrite, PathsThatNameAFolderAreRefusedBeforeAnythingIsCreated)
{
    TempDir dir;
    for (auto const& target : { dir / "", dir / ".", dir / "..", dir / "sub/" }) {
        auto written = write_atomically(target, "x");
        ASSERT_TRUE(written.is_error()) << target;
        EXPECT_EQ(written.error().message, "open(" + target + "): Is a directory") << target;
    }
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

// With `FileAccess::OwnerOnly` the result is 0600 even though a stray temporary file at the same
// name has 0644. The written file therefore gets a fresh mode instead of reusing the old temporary
// file's.
TEST(AtomicWrite, OwnerOnlyFilesAreCreatedWithMode0600)
{
    TempDir dir;
    auto const target = dir / "settings-key";
    // A stray temporary file with a wide mode must not pass its mode on.
    dir.write("settings-key.tmp-velmar", "old");
    ::chmod((dir / "settings-key.tmp-velmar").c_str(), 0644);
    ASSERT_FALSE(write_atomically(target, "secret", FileAccess::OwnerOnly).is_error());
    struct stat status { };
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(slurp(target), "secret");
}

// `entries` lists every path under the folder, recursively, relative to it and sorted. Comparing
// that list with an exact expectation shows both what a command created and that no temporary file
// was left.
class FileCommands : public ::testing::Test {
protected:
    Result<Json> call(std::string const& command, Json arguments) { return bridge.call(command, std::move(arguments)); }

    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (auto const& entry : fs::recursive_directory_iterator(dir.path()))
            names.push_back(fs::relative(entry.path(), dir.path()).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    BridgeHarness bridge;
};

// Covers an empty text, accented JSON, CRLF line endings with characters outside the Basic
// Multilingual Plane, and 300000 bytes. Each text must come back unchanged from both the disk and
// `read_text_file`, and a successful write answers null.
TEST_F(FileCommands, TextRoundTripsByteForByte)
{
    std::string const texts[] = { "", "{\"titolo\":\"Perché la tesi\"}", "riga\r\nriga\n🎓 中文", std::string(300000, 'x') };
    auto const path = dir / "Tesi.velmar";
    for (auto const& text : texts) {
        ASSERT_TRUE(call("write_text_file", { { "path", path }, { "contents", text } }).value().is_null());
        EXPECT_EQ(slurp(path), text);
        EXPECT_EQ(call("read_text_file", { { "path", path } }).value(), text);
    }
    EXPECT_EQ(entries(), std::vector<std::string> { "Tesi.velmar" });
}

// The reader answers Base64 text. The three bytes "Man" come back as "TWFu", and an empty file
// comes back as an empty string rather than an error.
TEST_F(FileCommands, BinaryRoundTripsEveryByteValue)
{
    auto const path = dir / "immagine.png";
    auto const bytes = all_byte_values();
    ASSERT_TRUE(call("write_binary_file", { { "path", path }, { "base64", encode_base64(bytes) } }).value().is_null());
    EXPECT_EQ(slurp(path), bytes);
    EXPECT_EQ(call("read_binary_file", { { "path", path } }).value(), encode_base64(bytes));

    dir.write("man.bin", "Man");
    EXPECT_EQ(call("read_binary_file", { { "path", dir / "man.bin" } }).value(), "TWFu");
    dir.write("empty.bin", "");
    EXPECT_EQ(call("read_binary_file", { { "path", dir / "empty.bin" } }).value(), "");
}

// Every malformed input is rejected before anything is opened. This holds for a new target and for
// an existing one, so no file appears and the existing content stays as it was.
TEST_F(FileCommands, InvalidBase64WritesNothing)
{
    auto const previous = dir.write("esistente.pdf", "old content");
    for (char const* text : { "TQ", "TR==", "TWFu\n", "not base64!", "TW-_" }) {
        for (auto const& target : { dir / "nuovo.pdf", previous }) {
            auto answer = call("write_binary_file", { { "path", target }, { "base64", text } });
            ASSERT_TRUE(answer.is_error()) << text;
            EXPECT_THAT(answer.error().message, HasSubstr("invalid Base64")) << text;
        }
    }
    EXPECT_EQ(entries(), std::vector<std::string> { "esistente.pdf" });
    EXPECT_EQ(slurp(previous), "old content");
}

// "perch" is 5 bytes, at indices 0 to 4, so the Latin-1 byte 0xE9 sits at index 5, and the UTF-8
// check reports byte 5. Opening a folder succeeds and only the read fails, so that error names
// `read`. A path that goes through a regular file gives "Not a directory" but is classed as
// NotFound. A NUL byte is refused as InvalidArgs without calling the system.
TEST_F(FileCommands, ReadErrorsCarryTheSystemOrDecodingText)
{
    dir.write("latin1.txt", "perch\xe9");
    fs::create_directory(dir.path() / "cartella");
    struct Case {
        char const* command;
        std::string path;
        std::string error;
        ErrorCode code;
    };
    auto const failed = [](char const* call, std::string const& path, char const* text) { return std::string(call) + "(" + path + "): " + text; };
    Case const cases[] = {
        { "read_text_file", dir / "latin1.txt", "invalid UTF-8 at byte 5", ErrorCode::InvalidData },
        { "read_text_file", dir / "cartella", failed("read", dir / "cartella", "Is a directory"), ErrorCode::Io },
        { "read_text_file", dir / "manca.txt", failed("open", dir / "manca.txt", "No such file or directory"), ErrorCode::NotFound },
        { "read_text_file", dir / "latin1.txt/sotto", failed("open", dir / "latin1.txt/sotto", "Not a directory"), ErrorCode::NotFound },
        { "read_binary_file", dir / "cartella", failed("read", dir / "cartella", "Is a directory"), ErrorCode::Io },
        { "read_binary_file", dir / "manca.bin", failed("open", dir / "manca.bin", "No such file or directory"), ErrorCode::NotFound },
        { "read_text_file", std::string("a\0b", 3), "path contains a NUL byte", ErrorCode::InvalidArgs },
    };
    for (auto const& test : cases) {
        auto answer = call(test.command, { { "path", test.path } });
        ASSERT_TRUE(answer.is_error()) << test.command << " " << test.path;
        EXPECT_EQ(answer.error().message, test.error) << test.command << " " << test.path;
        EXPECT_EQ(answer.error().code, test.code) << test.command << " " << test.path;
    }
    // The binary reader takes any bytes.
    EXPECT_EQ(call("read_binary_file", { { "path", dir / "latin1.txt" } }).value(), encode_base64("perch\xe9"));
}

// A socket's name in the file system cannot be opened by anyone, root included, so this
// failure happens wherever the tests run.
TEST_F(FileCommands, FileThatCannotBeOpenedGivesTheCallThePathAndTheSystemText)
{
    // `bind` creates the socket's node at this path. Opening that node fails with ENXIO, whose
    // text is "No such device or address".
    auto const path = dir / "velmar.sock";
    int const listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // `address` is zero-initialised and the path is strictly shorter than `sun_path`, so the
    // copied name ends in a zero byte even though `memcpy` copies no terminator.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr const*>(&address), sizeof address), 0);
    for (char const* command : { "read_text_file", "read_binary_file" }) {
        auto answer = call(command, { { "path", path } });
        ASSERT_TRUE(answer.is_error()) << command;
        EXPECT_EQ(answer.error().message, "open(" + path + "): No such device or address") << command;
        EXPECT_EQ(answer.error().code, ErrorCode::Io) << command;
    }
    ::close(listener);
}

TEST_F(FileCommands, FailedRenameLeavesNoTemporaryFileAndAMissingFolderGetsNothing)
{
    // The target is a folder: the temporary file is written, the rename fails.
    fs::create_directory(dir.path() / "Tesi.velmar");
    // The temporary file "Tesi.tmp-velmar" is created and written, and then the rename onto the
    // folder fails. The error names both paths, joined by " → ". Afterwards `entries` holds only
    // the folder, which shows the temporary file was removed.
    auto answer = call("write_text_file", { { "path", dir / "Tesi.velmar" }, { "contents", "nuovo" } });
    ASSERT_TRUE(answer.is_error());
    EXPECT_EQ(answer.error().message, "rename(" + dir / "Tesi.tmp-velmar" + " → " + dir / "Tesi.velmar" + "): Is a directory");
    EXPECT_EQ(entries(), std::vector<std::string> { "Tesi.velmar" });

    // A missing folder: nothing can be created at all.
    auto missing = call("write_text_file", { { "path", dir / "manca/Tesi.velmar" }, { "contents", "x" } });
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().message, "open(" + dir / "manca/Tesi.tmp-velmar" + "): No such file or directory");
    EXPECT_FALSE(fs::exists(dir.path() / "manca"));
}

TEST_F(FileCommands, SavingOverAFileReplacesItAndKeepsNoTemporaryFile)
{
    // A 100000-byte file is replaced by a 5-byte text. The old content must not show through past
    // the new end, and the replaced file leaves no temporary file behind.
    auto const path = dir.write("Tesi.velmar", std::string(100000, 'o'));
    ASSERT_TRUE(call("write_text_file", { { "path", path }, { "contents", "corto" } }).value().is_null());
    EXPECT_EQ(slurp(path), "corto");
    EXPECT_EQ(entries(), std::vector<std::string> { "Tesi.velmar" });
}

TEST_F(FileCommands, PathsExistIsTrueOnlyForRegularFiles)
{
    auto const file = dir.write("Tesi.velmar", "{}");
    fs::create_directory(dir.path() / "cartella");
    fs::create_symlink(file, dir.path() / "collegamento.velmar");
    fs::create_symlink(dir / "manca", dir.path() / "rotto.velmar");
    // Answers are given per position. Only an existing regular file, or a link that leads to one,
    // is true. The root folder, a folder, an empty path, a dangling link, a path through a file
    // and a NUL-byte path are all false rather than errors.
    Json const paths = { "/", file, dir / "manca.velmar", dir / "cartella", "", dir / "collegamento.velmar",
        dir / "rotto.velmar", dir / "Tesi.velmar/sotto", std::string("a\0b", 3) };
    EXPECT_EQ(call("paths_exist", { { "paths", paths } }).value(),
        Json::array({ false, true, false, false, false, true, false, false, false }));
    // An empty list is allowed and answers an empty list.
    EXPECT_EQ(call("paths_exist", { { "paths", Json::array() } }).value(), Json::array());
}

TEST_F(FileCommands, FileSizeIsTheExactByteCount)
{
    // 123457 is an odd count, so a size rounded to any block would differ. An empty file gives 0,
    // while a missing file is an error naming `stat`.
    EXPECT_EQ(call("file_size", { { "path", dir.write("a.bin", std::string(123457, 'a')) } }).value(), 123457);
    EXPECT_EQ(call("file_size", { { "path", dir.write("vuoto", "") } }).value(), 0);
    auto missing = call("file_size", { { "path", dir / "manca" } });
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().message, "stat(" + dir / "manca" + "): No such file or directory");
}

TEST_F(FileCommands, MakeDirsCreatesParentsAndAcceptsAnExistingFolder)
{
    auto const nested = dir / "a/b/c";
    EXPECT_TRUE(call("make_dirs", { { "path", nested } }).value().is_null());
    EXPECT_TRUE(fs::is_directory(nested));
    // Creating an existing folder again, with or without a trailing slash, succeeds and answers
    // null.
    EXPECT_TRUE(call("make_dirs", { { "path", nested } }).value().is_null());
    EXPECT_TRUE(call("make_dirs", { { "path", nested + "/" } }).value().is_null());

    auto const file = dir.write("file", "x");
    // A regular file in the way, either as the target itself or as a parent, is an error. Only a
    // non-empty message is required, not its exact text.
    for (auto const& path : { file, file + "/sotto" }) {
        auto answer = call("make_dirs", { { "path", path } });
        ASSERT_TRUE(answer.is_error()) << path;
        EXPECT_FALSE(answer.error().message.empty());
    }
}

TEST_F(FileCommands, CopyFileCreatesTheFolderAndReplacesTheTarget)
{
    auto const from = dir.write("Tesi.velmar", "contenuto");
    auto const into_new_folder = dir / "backup/2024/Tesi.velmar";
    // The missing parents "backup/2024" are created before the copy.
    EXPECT_TRUE(call("copy_file", { { "from", from }, { "to", into_new_folder } }).value().is_null());
    EXPECT_EQ(slurp(into_new_folder), "contenuto");

    auto const existing = dir.write("copia.velmar", std::string(5000, 'z'));
    // The 5000-byte target becomes exactly the 9 bytes of the source.
    EXPECT_TRUE(call("copy_file", { { "from", from }, { "to", existing } }).value().is_null());
    EXPECT_EQ(slurp(existing), "contenuto");

    // Onto itself: the file keeps its content instead of being truncated.
    EXPECT_TRUE(call("copy_file", { { "from", from }, { "to", from } }).value().is_null());
    EXPECT_EQ(slurp(from), "contenuto");

    // The source is checked with `stat` before anything is created, so the destination "x" must
    // not exist after the failure.
    auto missing = call("copy_file", { { "from", dir / "manca" }, { "to", dir / "x" } });
    ASSERT_TRUE(missing.is_error());
    EXPECT_EQ(missing.error().message, "stat(" + dir / "manca" + "): No such file or directory");
    EXPECT_FALSE(fs::exists(dir.path() / "x"));

    // The parent cannot be created: a file is in the way.
    auto blocked = call("copy_file", { { "from", from }, { "to", from + "/sotto/x" } });
    ASSERT_TRUE(blocked.is_error());
}

TEST_F(FileCommands, WriteFilesInDirMakesNamesSafeAndAnswersThePaths)
{
    struct Case {
        char const* name;
        char const* written_as;
    };
    Case const cases[] = {
        { "a:b?.txt", "a-b-.txt" },
        { "x/y\\z*w\"q<r>s|t.html", "x-y-z-w-q-r-s-t.html" },
        { "capitolo è 中文.xhtml", "capitolo è 中文.xhtml" },
    };
    Json files = Json::array();
    Json expected = Json::array();
    for (auto const& test : cases) {
        // Each entry is a pair of name and Base64 content. The content is the unchanged name, so
        // each file's bytes show which entry produced it.
        files.push_back({ test.name, encode_base64(test.name) });
        expected.push_back(dir / test.written_as);
    }
    auto answer = call("write_files_in_dir", { { "dir", dir.path().string() }, { "files", files } });
    ASSERT_FALSE(answer.is_error()) << answer.error().message;
    // The answer lists the full paths actually written, in the order of the entries, using the
    // safe names.
    EXPECT_EQ(answer.value(), expected);
    for (auto const& test : cases)
        EXPECT_EQ(slurp(dir / test.written_as), test.name);
    EXPECT_EQ(entries().size(), 3u);

    EXPECT_EQ(safe_file_name("a:b?.txt"), "a-b-.txt");
}

TEST_F(FileCommands, WriteFilesInDirStopsAtTheFirstBadEntry)
{
    // The second entry has invalid Base64. The first file is already written by then and stays,
    // and the third is never reached, so entries are not checked all together before writing.
    Json files = Json::array({ Json::array({ "uno.txt", "dW5v" }), Json::array({ "due.txt", "bad!" }), Json::array({ "tre.txt", "dHJl" }) });
    auto answer = call("write_files_in_dir", { { "dir", dir.path().string() }, { "files", files } });
    ASSERT_TRUE(answer.is_error());
    EXPECT_THAT(answer.error().message, HasSubstr("invalid Base64"));
    EXPECT_EQ(entries(), std::vector<std::string> { "uno.txt" });

    // The folder itself is never created.
    auto missing = call("write_files_in_dir", { { "dir", dir / "manca" }, { "files", Json::array({ Json::array({ "a", "" }) }) } });
    ASSERT_TRUE(missing.is_error());
    EXPECT_THAT(missing.error().message, HasSubstr(dir / "manca"));
    EXPECT_THAT(missing.error().message, HasSubstr("No such file or directory"));
    EXPECT_FALSE(fs::exists(dir.path() / "manca"));
}

TEST_F(FileCommands, ArgumentErrorsNameTheArgumentAndTheCommand)
{
    struct Case {
        char const* command;
        Json arguments;
        char const* key;
    };
    // Arguments fail when missing, of the wrong type, or named with the wrong letter case
    // ("Base64", "Path"). A list holding a null and an inner pair with one element also fail. Each
    // message must quote both the argument and the command in backticks.
    Case const cases[] = {
        { "read_text_file", Json::object(), "path" },
        { "read_binary_file", { { "path", 3 } }, "path" },
        { "write_text_file", { { "path", dir / "x" } }, "contents" },
        { "write_binary_file", { { "path", dir / "x" }, { "Base64", "" } }, "base64" },
        { "make_dirs", { { "Path", "x" } }, "path" },
        { "paths_exist", { { "paths", "x" } }, "paths" },
        { "paths_exist", { { "paths", Json::array({ "a", nullptr }) } }, "paths" },
        { "file_size", { { "path", nullptr } }, "path" },
        { "copy_file", { { "from", dir / "x" } }, "to" },
        { "write_files_in_dir", { { "dir", dir.path().string() }, { "files", Json::array({ Json::array({ "a" }) }) } }, "files" },
    };
    for (auto const& test : cases) {
        auto answer = call(test.command, test.arguments);
        ASSERT_TRUE(answer.is_error()) << test.command;
        EXPECT_THAT(answer.error().message, HasSubstr(std::string("`") + test.key + "`")) << test.command;
        EXPECT_THAT(answer.error().message, HasSubstr(std::string("`") + test.command + "`")) << test.command;
    }
    // No failing call may create anything.
    EXPECT_TRUE(entries().empty());
}

}
