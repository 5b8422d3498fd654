/*
 * Tests the byte bridge, which carries raw file bytes as request bodies with percent-encoded JSON
 * arguments, together with the serial command queue behind it. ByteHarness registers every byte
 * command and pairs the bridge with a fake platform, a task pool and a SerialQueue. Its send
 * method dispatches one ByteRequest and pumps the fake loop until the answer comes. The tests
 * check who may call, that bytes pass unchanged both ways, that errors come back as JSON with an
 * HTTP status, and that writes to one file land in the order sent.
 */
#include "bridge/byte_bridge.hpp"
#include "core_commands.hpp"
#include "serial_queue.hpp"
#include "support/fake_platform.hpp"
#include "support/store_sandbox.hpp"
#include "support/temp_dir.hpp"
#include "task_pool.hpp"

#include <atomic>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace velmar;
using namespace velmar::testing;
using ::testing::HasSubstr;

namespace {

constexpr char const* secret = "byte-secret";
constexpr char const* origin = "velmar://app";

// The byte bridge with every byte command, answering on a fake event loop.
struct ByteHarness {
    // Every byte command is registered at construction, and a failed registration fails the test.
    ByteHarness() { EXPECT_FALSE(register_byte_commands(bridge).is_error()); }

    ByteAnswer send(ByteRequest request)
    {
        std::optional<ByteAnswer> answer;
        bridge.dispatch(std::move(request), [&answer](ByteAnswer given) { answer = std::move(given); });
        // If no answer arrives before run_until gives up, status 0 is returned, so the caller's
        // status check fails instead of reading an empty optional.
        EXPECT_TRUE(platform.run_until([&answer] { return answer.has_value(); }));
        return answer.value_or(ByteAnswer { 0, "", "" });
    }

    // A request as the app's page sends it.
    static ByteRequest from_page(std::string command, std::string args, std::string body = {})
    {
        // The length is the body size written as decimal text, for example "4" for "dati". Tests
        // that fake a lost body change it afterwards.
        auto length = std::to_string(body.size());
        return ByteRequest { "POST", "/.bridge/" + command, origin, secret, std::move(args), std::move(length), std::move(body) };
    }

    // Members are built in declaration order. queue needs tasks, and bridge needs platform and
    // queue, so bridge comes last and is destroyed first.
    StoreSandbox store;
    FakePlatform platform;
    TaskPool tasks;
    SerialQueue queue { tasks };
    ByteBridge bridge { secret, origin, platform, queue };
};

// JSON arguments as the page sends them: percent-encoded.
std::string encoded(std::string const& json)
{
    // Letters, digits, '-', '_' and '.' pass through. Every other byte becomes '%' followed by two
    // uppercase hex digits from its high and low four bits, so '{' (0x7B) becomes %7B and a space
    // becomes %20.
    static constexpr char const* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : json) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string path_args(std::string const& path, bool autosave = false)
{
    Json args = { { "path", path } };
    // The autosave key is present only when requested, so plain writes send just the path.
    if (autosave)
        args["autosave"] = true;
    return encoded(args.dump());
}

TEST(ByteBridge, RefusesCallersThatAreNotTheAppPage)
{
    ByteHarness harness;
    TempDir dir;
    auto target = dir / "tesi.velmar";
    struct Case {
        char const* name;
        ByteRequest request;
        int status;
    };
    // This is the one valid request. Each row copies it and changes one field, so a refusal can
    // only come from that change.
    auto page = ByteHarness::from_page("write_file", path_args(target), "dati");
    auto with = [&page](auto change) {
        ByteRequest copy = page;
        change(copy);
        return copy;
    };
    // The wrong and longer secrets show the token must match exactly, not as a prefix. An origin
    // of "null" and the app scheme on another host are refused like any foreign origin. OPTIONS
    // and GET get 405, while the rest get 403.
    Case const cases[] = {
        { "no secret", with([](ByteRequest& r) { r.token.clear(); }), 403 },
        { "wrong secret", with([](ByteRequest& r) { r.token = "byte-secreT"; }), 403 },
        { "longer secret", with([](ByteRequest& r) { r.token += "x"; }), 403 },
        { "another origin", with([](ByteRequest& r) { r.origin = "https://example.org"; }), 403 },
        { "an opaque origin (sandboxed frame)", with([](ByteRequest& r) { r.origin = "null"; }), 403 },
        { "no origin and no secret", with([](ByteRequest& r) {
             r.origin.clear();
             r.token.clear();
         }),
            403 },
        { "a preflight", with([](ByteRequest& r) { r.method = "OPTIONS"; }), 405 },
        { "the app's scheme on another host", with([](ByteRequest& r) { r.origin = "velmar://evil"; }), 403 },
        { "a GET", with([](ByteRequest& r) { r.method = "GET"; }), 405 },
    };
    for (auto const& test : cases) {
        auto answer = harness.send(test.request);
        EXPECT_EQ(answer.status, test.status) << test.name;
        EXPECT_THAT(answer.body, HasSubstr("bridge call refused")) << test.name;
        // A refused call must leave no file behind, so the write never reached the disk.
        EXPECT_FALSE(std::filesystem::exists(target)) << test.name;
    }
    // The unchanged request is accepted and writes the file, which proves the rows failed only
    // because of their change.
    EXPECT_EQ(harness.send(page).status, 200);
    EXPECT_EQ(slurp(target), "dati");
    // WebKit sends the app's own requests without an Origin header.
    EXPECT_EQ(harness.send(with([](ByteRequest& r) {
                         r.origin.clear();
                         r.body = "altro";
                         r.length = "5";
                     }))
                  .status,
        200);
    EXPECT_EQ(slurp(target), "altro");
}

TEST(ByteBridge, CarriesBytesBothWaysUnchanged)
{
    ByteHarness harness;
    TempDir dir;
    // Every byte value, a NUL and ill-formed UTF-8 included, and a name outside ASCII.
    std::string bytes;
    // This builds 768 bytes: each value from 0 to 255, three times over.
    for (int i = 0; i < 3 * 256; ++i)
        bytes.push_back(static_cast<char>(i % 256));
    auto target = dir / "Tesi è «finale».velmar";
    // With autosave set, write_file also puts the same bytes into the store's autosave.velmar.
    auto written = harness.send(ByteHarness::from_page("write_file", path_args(target, true), bytes));
    ASSERT_EQ(written.status, 200) << written.body;
    EXPECT_EQ(slurp(target), bytes);
    // The same bytes became the safety copy.
    EXPECT_EQ(slurp(harness.store.file("autosave.velmar")), bytes);

    auto read = harness.send(ByteHarness::from_page("read_file", path_args(target)));
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body, bytes);
    EXPECT_EQ(harness.send(ByteHarness::from_page("autosave_read", "")).body, bytes);

    // An empty body with length "0" is a valid write and empties the autosave. This differs from a
    // lost body, which is tested below.
    ASSERT_EQ(harness.send(ByteHarness::from_page("autosave_write", "", "")).status, 200);
    EXPECT_EQ(harness.send(ByteHarness::from_page("autosave_read", "")).body, "");
}

TEST(ByteBridge, AnswersErrorsWithStatusAndMessage)
{
    ByteHarness harness;
    TempDir dir;
    struct Case {
        char const* name;
        ByteRequest request;
        int status;
        char const* message;
    };
    // A body that did not arrive must never replace a file with nothing.
    auto lost_body = ByteHarness::from_page("write_file", path_args(dir / "kept.velmar"), "");
    lost_body.length = "5";
    auto unmeasured = ByteHarness::from_page("write_file", path_args(dir / "kept.velmar"), "dati");
    // A request with no length at all is refused even when a body is present.
    unmeasured.length.clear();
    // An unknown command gives 404. Arguments that fail to decode or are not an object, including
    // the cut-off escape %7, give 400 with "expected an object". A missing file or folder gives
    // 404 with the path in the message.
    Case const cases[] = {
        { "unknown command", ByteHarness::from_page("format_disk", ""), 404, "command `format_disk` not found" },
        { "arguments not JSON", ByteHarness::from_page("read_file", "%7Bpath"), 400, "expected an object" },
        { "broken escape", ByteHarness::from_page("read_file", "%7"), 400, "expected an object" },
        { "arguments an array", ByteHarness::from_page("read_file", encoded("[1]")), 400, "expected an object" },
        { "missing path", ByteHarness::from_page("read_file", encoded("{}")), 400, "`path`" },
        { "missing file", ByteHarness::from_page("read_file", path_args(dir / "none.velmar")), 404, "none.velmar" },
        { "folder missing", ByteHarness::from_page("write_file", path_args(dir / "no/such/tesi.velmar"), "x"), 404, "tesi" },
        { "body lost on the way", lost_body, 400, "expected 5 bytes, received 0" },
        { "body without a length", unmeasured, 400, "request body incomplete" },
    };
    for (auto const& test : cases) {
        auto answer = harness.send(test.request);
        EXPECT_EQ(answer.status, test.status) << test.name << ": " << answer.body;
        EXPECT_EQ(answer.content_type, "application/json") << test.name;
        // A body that is not a JSON object fails here, before its message is read.
        auto error = Json::parse(answer.body, nullptr, false);
        ASSERT_TRUE(error.is_object()) << test.name;
        EXPECT_THAT(error.value("message", ""), HasSubstr(test.message)) << test.name;
    }
    // Neither body fault may create kept.velmar.
    EXPECT_FALSE(std::filesystem::exists(dir / "kept.velmar"));
}

TEST(ByteBridge, WritesOfOneFileLandInTheOrderSent)
{
    ByteHarness harness;
    TempDir dir;
    auto target = dir / "tesi.velmar";
    int answered = 0;
    for (int i = 0; i < 40; ++i) {
        // Request i carries 1000*(40-i) copies of 'a' followed by i, so sizes shrink: i=0 is 40000
        // bytes plus "0", and i=39 is 1000 bytes plus "39". Only the last body sent may remain.
        harness.bridge.dispatch(ByteHarness::from_page("write_file", path_args(target), std::string(1000 * (40 - i), 'a') + std::to_string(i)),
            [&answered](ByteAnswer answer) {
                EXPECT_EQ(answer.status, 200);
                ++answered;
            });
    }
    // All 40 callbacks must come back through the loop before the file is read.
    ASSERT_TRUE(harness.platform.run_until([&answered] { return answered == 40; }));
    EXPECT_EQ(slurp(target), std::string(1000, 'a') + "39");
}

TEST(CommandQueue, QueuedCommandsRunInOrderOffTheCallingThread)
{
    FakePlatform platform;
    TaskPool tasks;
    SerialQueue queue { tasks };
    CommandRegistry registry;
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    ASSERT_FALSE(registry.add("step", [&](CommandArgs const& args) -> Result<Json> {
                             // The sleep widens the window in which a parallel run would reorder
                             // the entries. The mutex guards the shared vectors against the worker
                             // threads.
                             std::this_thread::sleep_for(std::chrono::milliseconds(2));
                             std::lock_guard lock(mutex);
                             order.push_back(static_cast<int>(TRY(args.number("n"))));
                             threads.push_back(std::this_thread::get_id());
                             return Json(nullptr);
                         })
                     .is_error());
    ASSERT_FALSE(registry.add("fails", [](CommandArgs const&) -> Result<Json> { throw std::runtime_error("disco pieno"); }).is_error());
    // Both commands are routed onto the queue, and naming an unregistered command is an error.
    ASSERT_FALSE(registry.run_on_queue({ "step", "fails" }, queue).is_error());
    EXPECT_TRUE(registry.run_on_queue({ "no_such" }, queue).is_error());

    std::atomic<int> answers { 0 };
    std::string failure;
    for (int n = 0; n < 10; ++n)
        registry.invoke("step", Json { { "n", n } }, [&answers](Result<Json>) { ++answers; });
    registry.invoke("fails", Json::object(), [&](Result<Json> result) {
        failure = result.is_error() ? result.error().message : "";
        ++answers;
    });
    // The checks below read the results after wait_idle returns and rely on every queued command
    // having finished.
    tasks.wait_idle();
    EXPECT_EQ(answers.load(), 11);
    // Ten steps, each sleeping 2 ms on pool threads, still record 0 to 9 in order.
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    for (auto id : threads)
        EXPECT_NE(id, std::this_thread::get_id());
    // The thrown exception reaches the callback as an error that holds its text.
    EXPECT_THAT(failure, HasSubstr("disco pieno"));
}

}
