#include "support/bridge_harness.hpp"

#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

using namespace velmar;
using namespace velmar::testing;
using ::testing::HasSubstr;

namespace {

struct MalformedCase {
    char const* name;
    std::string message;
    char const* expected_error;
};

TEST(Bridge, MalformedMessagesAreAnsweredWithAnError)
{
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
    EXPECT_EQ(answer.error().message, "command `no_such_command` not found");
}

TEST(Bridge, ArgumentErrorsNameTheArgumentAndTheCommand)
{
    BridgeHarness bridge;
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
    BridgeHarness bridge;
    (void)bridge.registry.add("throws", [](CommandArgs const&) -> Result<Json> { throw std::runtime_error("boom"); });
    (void)bridge.registry.add_async("replies_then_throws", [](CommandArgs const&, Reply reply) {
        reply(Json("first"));
        throw std::runtime_error("late");
    });
    auto thrown = bridge.call("throws");
    ASSERT_TRUE(thrown.is_error());
    EXPECT_THAT(thrown.error().message, HasSubstr("boom"));
    auto first = bridge.call("replies_then_throws");
    ASSERT_FALSE(first.is_error());
    EXPECT_EQ(first.value(), "first");
}

TEST(Bridge, AnswersWithInvalidUtf8AreRepairedNotDropped)
{
    BridgeHarness bridge;
    (void)bridge.registry.add("bad_text", [](CommandArgs const&) -> Result<Json> { return Json(std::string("a\xff" "b")); });
    auto answer = bridge.call("bad_text");
    ASSERT_FALSE(answer.is_error());
    EXPECT_EQ(answer.value(), "a\xEF\xBF\xBD" "b");
}

// A slow asynchronous command must not hold up a fast one sent after it.
TEST(Bridge, SlowTaskDoesNotBlockAFastOne)
{
    BridgeHarness bridge;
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
    bridge.dispatcher.dispatch(R"({"cmd":"slow","args":{},"token":")" + token + "\"}", [&](Result<std::string> r) { slow_answer.emplace(std::move(r)); });
    bridge.dispatcher.dispatch(R"({"cmd":"fast","args":{},"token":")" + token + "\"}", [&](Result<std::string> r) { fast_answer.emplace(std::move(r)); });

    ASSERT_TRUE(bridge.platform.run_until([&] { return fast_answer.has_value(); }, std::chrono::seconds(5)));
    EXPECT_FALSE(slow_answer.has_value());
    EXPECT_EQ(fast_answer->value(), "\"fast done\"");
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
    EXPECT_EQ(answered_on, std::this_thread::get_id());
}

}
