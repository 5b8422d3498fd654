// The atomic writer seen from outside the process: the order of its system calls
// under strace, and what a SIGKILL in the middle of writes leaves on disk.

#include "files/atomic_write.hpp"
#include "files/file_system.hpp"
#include "generation_content.hpp"
#include "json.hpp"
#include "support/child_process.hpp"
#include "support/store_sandbox.hpp"
#include "support/temp_dir.hpp"
#include "text/base64.hpp"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace velmar;
using namespace velmar::testing;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines_of(fs::path const& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool has(std::string const& line, std::string const& part)
{
    return line.find(part) != std::string::npos;
}

struct TracedWrite {
    char const* name;
    std::string command;
    Json arguments;
    fs::path target;
};

// Every way the page can reach the atomic writer syncs the temporary file before the
// rename and the folder after it. strace -y prints the path behind each descriptor.
TEST(AtomicWriteTrace, WritesSyncTheFileThenRenameThenSyncTheFolder)
{
    if (!have_program("strace"))
        GTEST_SKIP() << "strace is not installed";
    StoreSandbox sandbox;
    TempDir dir;
    auto const folder = fs::canonical(dir.path());
    fs::create_directories(sandbox.app_folder() / "dictionaries");
    auto const app_folder = fs::canonical(sandbox.app_folder());
    std::string const text(60000, 't'); // one argument of a child may hold at most 128 KiB

    TracedWrite const writes[] = {
        { "write_text_file", "write_text_file", { { "path", (folder / "Tesi.velmar").string() }, { "contents", text } }, folder / "Tesi.velmar" },
        { "write_binary_file", "write_binary_file", { { "path", (folder / "figura.png").string() }, { "base64", encode_base64(text) } }, folder / "figura.png" },
        { "write_files_in_dir", "write_files_in_dir", { { "dir", folder.string() }, { "files", Json::array({ Json::array({ "capitolo.xhtml", "PHA+PC9wPg==" }) }) } }, folder / "capitolo.xhtml" },
        { "autosave_write", "autosave_write", { { "contents", text } }, app_folder / "autosave.velmar" },
        { "settings_write", "settings_write", { { "contents", "{\"k\":1}" } }, app_folder / "settings.json" },
        { "dict_write", "dict_write", { { "id", "it-IT_custom" }, { "contents", "{}" } }, app_folder / "dictionaries/it-IT_custom.json" },
    };
    for (auto const& write : writes) {
        SCOPED_TRACE(write.name);
        auto const log = dir.path() / "trace.log";
        auto finished = run_to_end({ "strace", "-f", "-qq", "-y", "-s", "0", "-o", log.string(), "-e",
            "trace=openat,write,fsync,fdatasync,close,rename,renameat,renameat2", VELMAR_TEST_HELPER, "call",
            write.command, write.arguments.dump() });
        ASSERT_EQ(finished.status, 0);
        ASSERT_TRUE(Json::parse(finished.output, nullptr, false).contains("ok")) << finished.output;

        auto const temporary = temporary_path_for(write.target.string());
        auto const target = write.target.string();
        auto const folder_of_target = write.target.parent_path().string();
        std::ptrdiff_t last_write = -1, file_sync = -1, file_close = -1, renamed = -1, folder_sync = -1;
        auto const lines = lines_of(log);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            auto const& line = lines[i];
            auto const at = static_cast<std::ptrdiff_t>(i);
            if (has(line, " write(") && has(line, "<" + temporary + ">"))
                last_write = at;
            else if (has(line, " fsync(") && has(line, "<" + temporary + ">)") && has(line, "= 0"))
                file_sync = at;
            else if (has(line, " close(") && has(line, "<" + temporary + ">)") && has(line, "= 0"))
                file_close = at;
            else if (has(line, " rename") && has(line, "\"" + temporary + "\"") && has(line, "\"" + target + "\"") && has(line, "= 0"))
                renamed = at;
            else if (has(line, " fsync(") && has(line, "<" + folder_of_target + ">)") && has(line, "= 0"))
                folder_sync = at;
        }
        std::string const trace = [&] {
            std::string all;
            for (auto const& line : lines)
                all += line + "\n";
            return all;
        }();
        ASSERT_GE(last_write, 0) << trace;
        EXPECT_LT(last_write, file_sync) << trace;
        EXPECT_LT(file_sync, file_close) << trace;
        EXPECT_LT(file_close, renamed) << trace;
        EXPECT_LT(renamed, folder_sync) << trace;
        EXPECT_TRUE(fs::exists(write.target));
        EXPECT_FALSE(fs::exists(temporary));
    }
}

// The child side of the crash test: rewrites `target` forever with generations after
// `generation`, telling the parent on `report` when each write begins and ends.
[[noreturn]] void write_generations_forever(std::string const& target, std::size_t size, std::uint64_t generation, int report)
{
    auto say = [report](std::string const& line) {
        auto text = line + "\n";
        if (::write(report, text.data(), text.size()) < 0)
            ::_exit(3);
    };
    for (;;) {
        ++generation;
        auto content = generation_content(generation, size);
        say("begin " + std::to_string(generation));
        auto started = std::chrono::steady_clock::now();
        if (auto written = write_atomically(target, content); written.is_error()) {
            say("failed " + written.error().message);
            ::_exit(1);
        }
        auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
        say("done " + std::to_string(generation) + " " + std::to_string(micros));
    }
}

// A child process rewrites a file of several MiB with ever newer generations and is
// killed with SIGKILL at random moments. After every kill the file is exactly one
// whole generation, never older than the one seen before, never empty or cut short.
void kill_writer_repeatedly(std::filesystem::path const& base, std::size_t size, int kills)
{
    TempDir dir(base);
    auto const target = dir / "Tesi.velmar";
    auto const temporary = temporary_path_for(target);
    ASSERT_FALSE(write_atomically(target, generation_content(0, size)).is_error());

    std::mt19937 random(20240611);
    double typical_write_us = 20000;
    std::uint64_t last_generation = 0;
    int kills_mid_write = 0;
    int kills_after_progress = 0;
    for (int kill = 0; kill < kills; ++kill) {
        int pipe_ends[2];
        ASSERT_EQ(::pipe(pipe_ends), 0);
        // A plain fork (no exec) keeps each round short; the test process has no other
        // threads here.
        pid_t const child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe_ends[0]);
            write_generations_forever(target, size, last_generation, pipe_ends[1]);
        }
        ::close(pipe_ends[1]);
        FILE* reports = ::fdopen(pipe_ends[0], "r");
        ASSERT_NE(reports, nullptr);

        // Wait until the child is writing, then let it run for a random stretch of up to
        // about two writes: the kill lands before, inside or between writes.
        char line[256];
        ASSERT_NE(std::fgets(line, sizeof line, reports), nullptr);
        ASSERT_TRUE(std::string_view(line).starts_with("begin ")) << line;
        std::uniform_real_distribution<double> delay(0, 2.2 * typical_write_us);
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(delay(random))));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << status;

        while (std::fgets(line, sizeof line, reports)) {
            ASSERT_FALSE(std::string_view(line).starts_with("failed")) << line;
            unsigned long generation = 0, micros = 0;
            if (std::sscanf(line, "done %lu %lu", &generation, &micros) == 2)
                typical_write_us = 0.8 * typical_write_us + 0.2 * static_cast<double>(micros);
        }
        std::fclose(reports);

        auto content = read_file(target);
        ASSERT_FALSE(content.is_error()) << content.error().message;
        auto generation = generation_of(content.value());
        ASSERT_TRUE(generation.has_value()) << "kill " << kill << ": the file lost its header (size " << content.value().size() << ")";
        ASSERT_GE(*generation, last_generation) << "kill " << kill;
        ASSERT_EQ(content.value().size(), size) << "kill " << kill;
        ASSERT_TRUE(content.value() == generation_content(*generation, size)) << "kill " << kill << ": generation " << *generation << " is not whole";
        if (*generation > last_generation)
            ++kills_after_progress;
        if (fs::exists(temporary))
            ++kills_mid_write;
        last_generation = *generation;
    }
    // The run really interrupted writes and really let some finish.
    EXPECT_GT(kills_mid_write, 0);
    EXPECT_GT(kills_after_progress, 0);
    std::printf("kills: %d, mid-write: %d, after a finished write: %d, last generation: %lu, typical write: %.0f us\n",
        kills, kills_mid_write, kills_after_progress, static_cast<unsigned long>(last_generation), typical_write_us);
}

// Many kills on a memory file system, where a write takes a few milliseconds; the
// rename and the page cache behave as on a disk, which is all a kill can observe.
TEST(AtomicWriteCrash, KilledWriterLeavesTheOldOrTheNewFileWholeInMemory)
{
    if (!fs::is_directory("/dev/shm"))
        GTEST_SKIP() << "no /dev/shm";
    kill_writer_repeatedly("/dev/shm", 4 * 1024 * 1024, 200);
}

// Fewer kills on the real disk, where every write waits for its syncs.
TEST(AtomicWriteCrash, KilledWriterLeavesTheOldOrTheNewFileWholeOnDisk)
{
    kill_writer_repeatedly(fs::temp_directory_path(), 3 * 1024 * 1024, 30);
}

// A write the system refuses half-way (here: past the file-size limit of a child
// process) fails with the system's text, keeps the old file and leaves no temporary
// file behind, for a save and for a copy alike.
TEST(AtomicWriteFailure, WriteRefusedHalfWayLeavesTheOldFileAndNoTemporaryFile)
{
    struct Case {
        char const* name;
        Result<void> (*write)(std::string const& target, std::string const& source, std::string const& bytes);
    };
    Case const cases[] = {
        { "save", [](std::string const& target, std::string const&, std::string const& bytes) { return write_atomically(target, bytes); } },
        { "copy", [](std::string const& target, std::string const& source, std::string const&) { return copy_atomically(source, target); } },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        TempDir dir;
        auto const target = dir.write("Tesi.velmar", "vecchio");
        std::string const big(256 * 1024, 'n');
        auto const source = (dir.path() / "fonte" / "grande.velmar").string();
        fs::create_directories(dir.path() / "fonte");
        std::ofstream(source, std::ios::binary) << big;

        pid_t const child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit const limit { 64 * 1024, 64 * 1024 };
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(3);
            auto written = test.write(target, source, big);
            bool const told = written.is_error() && written.error().message.find("File too large") != std::string::npos;
            ::_exit(told ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail with the system's text";
        EXPECT_EQ(slurp(target), "vecchio");
        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string> { "Tesi.velmar", "fonte" }));
    }
}

}
