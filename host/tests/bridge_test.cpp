/*
 * Exercises the JSON bridge end to end through BridgeHarness. Raw text goes in through send, and a
 * command name with arguments goes in through call; each test checks the answer or error that
 * comes back. The tests cover how each stage of a message fails (shape, secret, command,
 * arguments), how CommandArgs readers validate values, how CommandRegistry rejects duplicate
 * names, and how synchronous and asynchronous handlers become exactly one answer. Later tests use
 * dispatcher.dispatch with the platform's run_until loop to observe the timing of answers and the
 * thread they arrive on.
 */
#include "support/bridge_harness.hpp"

#include <atomic>
#include <cerrno>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

using namespace velmar;
using namespace velmar::testing;
using ::testing::HasSubstr;

namespace {

// One row of the malformed-message table: a label printed on failure, the raw text sent, and a
// fragment the error message must contain.
struct MalformedCase {
    char const* name;
    std::string message;
    char const* expected_error;
};

TEST(Bridge, MalformedMessagesAreAnsweredWithAnError)
{
    // The token fragment is added to the rows that test later stages, so their only fault is the
    // one under test. The shape rows carry no token yet expect a shape error, which pins that an
    // unparsable message is reported as such rather than as refused.
    std::string const token = std::string("\"token\":\"") + BridgeHarness::secret + "\"";
    MalformedCase const cases[] = {
        { "not JSON", "{{{", "not a JSON object" },
        { "JSON array", "[1,2]", "not a JSON object" },
        { "empty text", "", "not a JSON object" },
        { "missing cmd", "{" + token + "}", "missing command name `cmd`" },
        { "cmd not a string", "{\"cmd\":5," + token + "}", "missing command name `cmd`" },
        { "args not an object", "{\"cmd\":\"take_open_files\",\"args\":[1]," + token + "}", "expected an object" },
        { "args a string", "{\"cmd\":\"take_open_files\",\"args\":\"x\"," + token + "}", "expected an object" },
        { "no secret", "{\"cmd\":\"take_open_files\",\"args\":{}}", "bridge call refused" },
        { "wrong secret", "{\"cmd\":\"take_open_files\",\"args\":{},\"token\":\"guess\"}", "bridge call refused" },
        { "secret of wrong type", "{\"cmd\":\"take_open_files\",\"args\":{},\"token\":1}", "bridge call refused" },
    };
    BridgeHarness bridge;
    for (auto const& test : cases) {
        auto answer = bridge.send(test.message);
        ASSERT_TRUE(answer.is_error()) << test.name;
        EXPECT_THAT(answer.error().message, HasSubstr(test.expected_error)) << test.name;
    }
}

TEST(Bridge, UnknownCommandIsNamedInTheError)
{
    BridgeHarness bridge;
    auto answer = bridge.call("no_such_command");
    ASSERT_TRUE(answer.is_error());
    // The whole message is compared, so the wording and the backquoted name are fixed exactly.
    EXPECT_EQ(answer.error().message, "command `no_such_command` not found");
}

TEST(Bridge, ArgumentErrorsNameTheArgumentAndTheCommand)
{
    BridgeHarness bridge;
    // An empty object lacks the required key, and the message must name the key, the command and
    // the reason.
    auto missing = bridge.call("selftest_log", Json::object());
    ASSERT_TRUE(missing.is_error());
    EXPECT_THAT(missing.error().message, HasSubstr("`message`"));
    EXPECT_THAT(missing.error().message, HasSubstr("`selftest_log`"));
    EXPECT_THAT(missing.error().message, HasSubstr("missing required key message"));

    auto wrong_type = bridge.call("selftest_log", { { "message", 42 } });
    ASSERT_TRUE(wrong_type.is_error());
    EXPECT_THAT(wrong_type.error().message, HasSubstr("invalid args `message` for command `selftest_log`: expected a string"));
}

TEST(Bridge, ArgumentReadersCheckEveryElement)
{
    struct Case {
        Json value;
        bool list_ok;
        bool pairs_ok;
    };
    // Each row gives a value, whether string_list accepts it and whether string_pairs accepts it.
    // An empty array passes both; ["a","b"] is a list but not pairs; [["k","v"]] is pairs but not
    // a list; a pair with one, three or a non-string element fails; a bare string or null fails
    // both.
    Case const cases[] = {
        { Json::array(), true, true },
        { Json::array({ "a", "b" }), true, false },
        { Json::array({ "a", 1 }), false, false },
        { Json::array({ Json::array({ "k", "v" }) }), false, true },
        { Json::array({ Json::array({ "k" }) }), false, false },
        { Json::array({ Json::array({ "k", 2 }) }), false, false },
        { Json::array({ Json::array({ "k", "v", "w" }) }), false, false },
        { "text", false, false },
        { nullptr, false, false },
    };
    for (auto const& test : cases) {
        CommandArgs args("cmd", { { "value", test.value } });
        EXPECT_EQ(!args.string_list("value").is_error(), test.list_ok) << test.value.dump();
        EXPECT_EQ(!args.string_pairs("value").is_error(), test.pairs_ok) << test.value.dump();
    }
    // number returns the stored double unchanged. optional_string treats an explicit null and an
    // absent key alike as no value, but a key holding a number is an error rather than empty.
    CommandArgs args("cmd", { { "n", 3.5 }, { "s", nullptr } });
    EXPECT_EQ(args.number("n").value(), 3.5);
    EXPECT_FALSE(args.optional_string("s").value().has_value());
    EXPECT_FALSE(args.optional_string("absent").value().has_value());
    EXPECT_TRUE(args.optional_string("n").is_error());
}

TEST(Bridge, RegisteringANameTwiceIsAnError)
{
    CommandRegistry registry;
    auto noop = [](CommandArgs const&) -> Result<Json> { return Json(nullptr); };
    EXPECT_FALSE(registry.add("twice", noop).is_error());
    auto second = registry.add("twice", noop);
    ASSERT_TRUE(second.is_error());
    EXPECT_THAT(second.error().message, HasSubstr("twice"));
}

TEST(Bridge, ThrowingCommandsBecomeErrorsAndAnswerOnce)
{
    // One synchronous handler throws before answering, and one asynchronous handler answers and
    // then throws.
    BridgeHarness bridge;
    (void)bridge.registry.add("throws", [](CommandArgs const&) -> Result<Json> { throw std::runtime_error("boom"); });
    (void)bridge.registry.add_async("replies_then_throws", [](CommandArgs const&, Reply reply) {
        reply(Json("first"));
        throw std::runtime_error("late");
    });
    auto thrown = bridge.call("throws");
    ASSERT_TRUE(thrown.is_error());
    EXPECT_THAT(thrown.error().message, HasSubstr("boom"));
    // The reply already given wins, and the later exception does not replace it with an error.
    auto first = bridge.call("replies_then_throws");
    ASSERT_FALSE(first.is_error());
    EXPECT_EQ(first.value(), "first");
}

// Every call answers, also when the code that holds the reply never uses it.
TEST(Bridge, RepliesThatAreNeverUsedAnswerWithAnError)
{
    // Each row holds a command name, a handler that receives the Reply but never calls it, and the
    // exact error expected.
    struct Case {
        char const* command;
        std::function<void(BridgeHarness&, Reply)> handler;
        char const* expected;
    };
    Case const cases[] = {
        { "task_throws",
            [](BridgeHarness& bridge, Reply reply) {
                bridge.tasks.run([reply] { throw std::runtime_error("disk on fire"); });
            },
            "command `task_throws` failed: disk on fire" },
        { "task_forgets",
            [](BridgeHarness& bridge, Reply reply) { bridge.tasks.run([reply] {}); },
            "command `task_forgets` ended without an answer" },
        { "handler_drops", [](BridgeHarness&, Reply) {}, "command `handler_drops` ended without an answer" },
    };
    BridgeHarness bridge;
    for (auto const& test : cases) {
        (void)bridge.registry.add_async(test.command, [&bridge, &test](CommandArgs const&, Reply reply) {
            test.handler(bridge, std::move(reply));
        });
        // The five-second bound turns a lost reply into the harness's timeout error, which the
        // exact comparison below would reject.
        auto answer = bridge.call(test.command, Json::object(), std::chrono::seconds(5));
        ASSERT_TRUE(answer.is_error()) << test.command;
        EXPECT_EQ(answer.error().message, test.expected) << test.command;
    }
}

TEST(Bridge, ErrorsCarryACodeForThePage)
{
    BridgeHarness bridge;
    // Each failure stage maps to a code: an unknown command gives NotFound, bad arguments or
    // unparsable text give InvalidArgs, and a message without a token gives Permission.
    EXPECT_EQ(bridge.call("no_such_command").error().code, ErrorCode::NotFound);
    EXPECT_EQ(bridge.call("selftest_log", Json::object()).error().code, ErrorCode::InvalidArgs);
    EXPECT_EQ(bridge.send("{{{").error().code, ErrorCode::InvalidArgs);
    EXPECT_EQ(bridge.send(R"({"cmd":"take_open_files"})").error().code, ErrorCode::Permission);

    struct Case {
        Error error;
        char const* expected;
    };
    // from_syscall formats "op(target): " followed by the system's errno text, and the code
    // follows errno: EACCES gives permission, ENOENT gives not_found and ENOSPC gives io. An Error
    // built from a message alone is internal.
    Case const cases[] = {
        { Error::from_syscall("rename", "/a/b.tmp → /a/b", EACCES),
            R"({"code":"permission","message":"rename(/a/b.tmp → /a/b): Permission denied"})" },
        { Error::from_syscall("open", "/a/manca", ENOENT), R"({"code":"not_found","message":"open(/a/manca): No such file or directory"})" },
        { Error::from_syscall("write", "/a/b", ENOSPC), R"({"code":"io","message":"write(/a/b): No space left on device"})" },
        { Error { "finestra mancante" }, R"({"code":"internal","message":"finestra mancante"})" },
    };
    for (auto const& test : cases)
        EXPECT_EQ(encode_error_for_page(test.error), test.expected);
}

TEST(Bridge, AnswersWithInvalidUtf8AreRepairedNotDropped)
{
    BridgeHarness bridge;
    (void)bridge.registry.add("bad_text", [](CommandArgs const&) -> Result<Json> { return Json(std::string("a\xff"
                                                                                                           "b")); });
    // The handler returns the byte 0xFF, which is not valid UTF-8. The answer must still succeed,
    // with that byte replaced by EF BF BD (the UTF-8 form of U+FFFD) and the bytes around it kept.
    auto answer = bridge.call("bad_text");
    ASSERT_FALSE(answer.is_error());
    EXPECT_EQ(answer.value(), "a\xEF\xBF\xBD"
                              "b");
}

// A slow asynchronous command must not hold up a fast one sent after it.
TEST(Bridge, SlowTaskDoesNotBlockAFastOne)
{
    BridgeHarness bridge;
    // A worker thread reads this flag, so it is atomic. The slow task polls it every 5 ms until
    // the test lets it finish.
    std::atomic<bool> release_slow { false };
    (void)bridge.registry.add_async("slow", [&](CommandArgs const&, Reply reply) {
        bridge.tasks.run([&release_slow, reply] {
            while (!release_slow.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            reply(Json("slow done"));
        });
    });
    (void)bridge.registry.add_async("fast", [&](CommandArgs const&, Reply reply) {
        bridge.tasks.run([reply] { reply(Json("fast done")); });
    });

    std::optional<Result<std::string>> slow_answer;
    std::optional<Result<std::string>> fast_answer;
    std::string const token = BridgeHarness::secret;
    // dispatch is used instead of call so that both requests are in flight before any answer is
    // awaited. Each callback stores the JSON text of its answer.
    bridge.dispatcher.dispatch(R"({"cmd":"slow","args":{},"token":")" + token + "\"}", [&](Result<std::string> r) { slow_answer.emplace(std::move(r)); });
    bridge.dispatcher.dispatch(R"({"cmd":"fast","args":{},"token":")" + token + "\"}", [&](Result<std::string> r) { fast_answer.emplace(std::move(r)); });

    // run_until drives the platform loop on this thread until the predicate holds and returns
    // false after the timeout. The fast answer must arrive while slow is still held.
    ASSERT_TRUE(bridge.platform.run_until([&] { return fast_answer.has_value(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(slow_answer.has_value());
    EXPECT_EQ(fast_answer->value(), "\"fast done\"");
    // Releasing the slow task and waiting for its answer before returning keeps release_slow and
    // the optionals alive for the worker that still uses them.
    release_slow = true;
    ASSERT_TRUE(bridge.platform.run_until([&] { return slow_answer.has_value(); }, std::chrono::seconds(5)));
    EXPECT_EQ(slow_answer->value(), "\"slow done\"");
}

TEST(Bridge, AnswersFromWorkersArriveOnTheEventLoopThread)
{
    BridgeHarness bridge;
    (void)bridge.registry.add_async("worker", [&](CommandArgs const&, Reply reply) {
        bridge.tasks.run([reply] { reply(Json(1)); });
    });
    std::thread::id answered_on;
    bool done = false;
    bridge.dispatcher.dispatch(R"({"cmd":"worker","token":"test-secret"})", [&](Result<std::string>) {
        answered_on = std::this_thread::get_id();
        done = true;
    });
    ASSERT_TRUE(bridge.platform.run_until([&] { return done; }));
    // The reply is called on a pool thread, yet the callback must run on the thread that ran
    // run_until.
    EXPECT_EQ(answered_on, std::this_thread::get_id());
}

}
