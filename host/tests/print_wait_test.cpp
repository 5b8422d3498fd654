#include "print/print_commands.hpp"
#include "print/print_wait.hpp"
#include "support/network_harness.hpp"
#include "support/temp_dir.hpp"
#include "text/base64.hpp"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace velmar;
using namespace velmar::testing;
using ::testing::HasSubstr;

namespace {

std::string const small_pdf = "%PDF-1.7\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n";

Result<void> register_with_quick_waits(CommandRegistry& registry, HostContext& host)
{
    print::PrintWaitSettings settings;
    settings.poll_interval = std::chrono::milliseconds(50);
    settings.time_limit = std::chrono::seconds(2);
    return print::register_print_commands(registry, host, settings);
}

void write_file(std::string const& path, std::string const& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

class PrintToPdf : public ::testing::Test {
protected:
    NetworkHarness bridge { register_with_quick_waits };
    std::string const path = print::print_temporary_path().string();
};

TEST_F(PrintToPdf, AnswersTheFinishedFileAndDeletesIt)
{
    EXPECT_EQ(print::print_temporary_path().filename(), "velmar-" + std::to_string(::getpid()) + ".pdf");
    write_file(path, "left over from an earlier print");
    std::vector<std::string> calls;
    std::thread writer;
    bridge.platform.printer = [&](double width, double height, std::string const& target, std::function<void(Result<void>)> done) {
        calls.push_back(std::to_string(width) + "x" + std::to_string(height) + " " + target);
        EXPECT_FALSE(std::filesystem::exists(target)); // the earlier file went first
        // The backend writes in the background; the end marker arrives last.
        writer = std::thread([target, done = std::move(done)] {
            std::ofstream file(target, std::ios::binary);
            file << small_pdf.substr(0, 20) << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            file << small_pdf.substr(20) << std::flush;
            done({});
        });
    };
    auto answer = bridge.call("print_to_pdf", { { "widthPt", 595.28 }, { "heightPt", 841.89 } });
    writer.join();
    ASSERT_FALSE(answer.is_error()) << answer.error().message;
    EXPECT_EQ(answer.value(), encode_base64(small_pdf));
    EXPECT_EQ(calls, (std::vector<std::string> { "595.280000x841.890000 " + path }));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The page meets "unsupported" with its own PDF writer, so the answer keeps that word.
TEST_F(PrintToPdf, BackendFailureIsLoggedAndAnsweredAtOnceAsUnsupported)
{
    bridge.platform.printer = [](double, double, std::string const&, std::function<void(Result<void>)> done) {
        done(Error { "printer \"Print to File\" not found" });
    };
    ::testing::internal::CaptureStderr();
    auto started = std::chrono::steady_clock::now();
    auto answer = bridge.call("print_to_pdf", { { "widthPt", 100 }, { "heightPt", 100 } });
    auto logged = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(answer.is_error());
    EXPECT_EQ(answer.error().message, "print to PDF unsupported: printer \"Print to File\" not found");
    EXPECT_EQ(answer.error().code, ErrorCode::Unsupported);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << "the wait must not run to its limit";
    EXPECT_THAT(logged, HasSubstr("PrintToPdf: printer \"Print to File\" not found\n"));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PrintToPdf, AFileThatNeverEndsIsATimeoutAndIsDeleted)
{
    bridge.platform.printer = [](double, double, std::string const& target, std::function<void(Result<void>)> done) {
        write_file(target, "%PDF-1.7\n" + std::string(5000, 'x')); // %%EOF never written
        done({});
    };
    auto answer = bridge.call("print_to_pdf", { { "widthPt", 100 }, { "heightPt", 100 } });
    ASSERT_TRUE(answer.is_error());
    EXPECT_EQ(answer.error().message, "timeout");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PrintToPdf, BadPageSizesAreRefusedBeforePrinting)
{
    int printed = 0;
    bridge.platform.printer = [&](double, double, std::string const&, std::function<void(Result<void>)> done) {
        ++printed;
        done({});
    };
    struct Case {
        Json args;
        char const* expected;
    };
    Case const cases[] = {
        { { { "heightPt", 100 } }, "missing required key widthPt" },
        { { { "widthPt", "595" }, { "heightPt", 100 } }, "invalid args `widthPt` for command `print_to_pdf`" },
        { { { "widthPt", 100 }, { "heightPt", 0 } }, "invalid args `heightPt` for command `print_to_pdf`" },
        { { { "widthPt", -1 }, { "heightPt", 100 } }, "invalid args `widthPt`" },
        { { { "widthPt", 1e9 }, { "heightPt", 100 } }, "invalid args `widthPt`" },
    };
    for (auto const& test : cases) {
        auto answer = bridge.call("print_to_pdf", test.args);
        ASSERT_TRUE(answer.is_error()) << test.args.dump();
        EXPECT_THAT(answer.error().message, HasSubstr(test.expected)) << test.args.dump();
    }
    EXPECT_EQ(printed, 0);
}

TEST(PrintWait, EndMarkerMustBeInTheLast1024Bytes)
{
    struct Case {
        std::string bytes;
        bool expected;
    };
    Case const cases[] = {
        { "%%EOF", true },
        { "%%EO", false },
        { "", false },
        { "%PDF\n%%EOF\n", true },
        { "%%EOF" + std::string(1019, ' '), true },
        { "%%EOF" + std::string(1020, ' '), false },
        { std::string(5000, 'x') + "%%EOF\r\n", true },
    };
    for (auto const& test : cases)
        EXPECT_EQ(print::has_pdf_end_marker(test.bytes), test.expected) << test.bytes.size();
}

TEST(PrintWait, AnUnreadableFileEndsTheWaitWithItsError)
{
    TempDir folder;
    std::filesystem::create_directory(folder.path() / "print.pdf"); // metadata readable, content not
    auto answer = print::wait_for_print_file(folder.path() / "print.pdf", { std::chrono::milliseconds(10), std::chrono::seconds(5) });
    ASSERT_TRUE(answer.is_error());
    EXPECT_NE(answer.error().message, "timeout");
}

}
