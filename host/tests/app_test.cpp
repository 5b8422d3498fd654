#include "app/app_commands.hpp"
#include "app/single_instance.hpp"
#include "support/bridge_harness.hpp"
#include "support/temp_dir.hpp"
#include "ui/stored_ui.hpp"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace velmar;
using namespace velmar::testing;

namespace {

TEST(OpenFiles, OnlyExistingThesisFilesAreKeptInOrder)
{
    TempDir dir;
    auto lower = dir.write("a.velmar", "{}");
    auto upper = dir.write("B.VELMAR", "{}");
    auto mixed = dir.write("c.VeLmAr", "{}");
    auto other = dir.write("notes.txt", "x");
    auto not_suffix = dir.write("d.velmar.bak", "x");
    std::filesystem::create_directory(dir / "folder.velmar");
    auto folder = dir / "folder.velmar";
    auto missing = dir / "missing.velmar";

    auto kept = filter_thesis_files({ upper, other, folder, lower, missing, not_suffix, mixed, "--automation", "" });
    EXPECT_EQ(kept, (std::vector<std::string> { upper, lower, mixed }));
}

TEST(OpenFiles, TakeOpenFilesEmptiesTheQueue)
{
    BridgeHarness bridge;
    bridge.host.pending_open_files.append({ "/a.velmar", "/b.velmar" });
    EXPECT_EQ(bridge.call("take_open_files").value(), Json::array({ "/a.velmar", "/b.velmar" }));
    EXPECT_EQ(bridge.call("take_open_files").value(), Json::array());
}

TEST(OpenFiles, SecondLaunchQueuesFilesAndSignalsOnce)
{
    TempDir dir;
    auto first = dir.write("uno.velmar", "{}");
    auto second = dir.write("due.Velmar", "{}");
    BridgeHarness bridge;
    handle_second_launch(bridge.host, { "/usr/bin/velmar", first, dir / "absent.velmar", second });
    ASSERT_EQ(bridge.platform.events.size(), 1u);
    EXPECT_EQ(bridge.platform.events[0].name, "velmar://open-files");
    EXPECT_TRUE(bridge.platform.events[0].payload.is_null());
    EXPECT_EQ(bridge.platform.presented, 1);
    EXPECT_EQ(bridge.call("take_open_files").value(), Json::array({ first, second }));
}

TEST(OpenFiles, SecondLaunchWithoutFilesOnlyPresentsTheWindow)
{
    BridgeHarness bridge;
    handle_second_launch(bridge.host, { "/usr/bin/velmar" });
    handle_second_launch(bridge.host, {});
    EXPECT_TRUE(bridge.platform.events.empty());
    EXPECT_EQ(bridge.platform.presented, 2);
}

TEST(ExitProtocol, ConfirmExitSetsTheFlagAndAsksToEndWithZero)
{
    BridgeHarness bridge;
    EXPECT_FALSE(bridge.host.exit_confirmed.load());
    EXPECT_TRUE(bridge.call("confirm_exit").value().is_null());
    EXPECT_TRUE(bridge.host.exit_confirmed.load());
    EXPECT_EQ(bridge.platform.exit_requests, std::vector<int> { 0 });
}

TEST(SingleInstance, SecondCopyHandsOverAbsolutePathsAndWorkingDirectory)
{
    TempDir dir;
    auto server = InstanceServer::try_acquire(dir.path().string(), "app.test");
    ASSERT_FALSE(server.is_error());
    ASSERT_TRUE(server.value());

    auto again = InstanceServer::try_acquire(dir.path().string(), "app.test");
    ASSERT_FALSE(again.is_error());
    EXPECT_FALSE(again.value()) << "the lock must refuse a second first copy";

    std::mutex mutex;
    std::vector<HandOver> received;
    server.value()->start([&](HandOver hand_over) {
        std::lock_guard lock(mutex);
        received.push_back(std::move(hand_over));
    });
    HandOver hand_over { { "velmar", "rel.velmar", "/abs/x.velmar" }, "/home/studente" };
    auto sent = hand_over_to_running_copy(dir.path().string(), "app.test", hand_over, std::chrono::seconds(3));
    ASSERT_FALSE(sent.is_error()) << sent.error().message;
    std::lock_guard lock(mutex);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].arguments, (std::vector<std::string> { "velmar", "/home/studente/rel.velmar", "/abs/x.velmar" }));
    EXPECT_EQ(received[0].working_directory, "/home/studente");
}

TEST(SingleInstance, HandOverToNobodyFailsQuickly)
{
    TempDir dir;
    auto started = std::chrono::steady_clock::now();
    auto sent = hand_over_to_running_copy(dir.path().string(), "app.test", { { "velmar" }, "/" }, std::chrono::milliseconds(300));
    EXPECT_TRUE(sent.is_error());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

TEST(SingleInstance, SilentClientDoesNotStallLaterHandOvers)
{
    TempDir dir;
    auto server = InstanceServer::try_acquire(dir.path().string(), "app.test");
    ASSERT_TRUE(server.value());
    std::atomic<int> count { 0 };
    server.value()->start([&](HandOver) { ++count; });

    // A client that connects and never writes.
    int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    auto path = dir / "app.test.sock";
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    auto sent = hand_over_to_running_copy(dir.path().string(), "app.test", { { "velmar" }, "/" }, std::chrono::seconds(5));
    EXPECT_FALSE(sent.is_error());
    ::close(silent);
    EXPECT_EQ(count.load(), 1);
}

TEST(SingleInstance, HandOverMessagesRoundTripAndRejectGarbage)
{
    HandOver original { { "velmar", "città.velmar" }, "/tmp" };
    auto text = encode_hand_over(original);
    text.pop_back(); // newline
    auto decoded = decode_hand_over(text);
    ASSERT_FALSE(decoded.is_error());
    EXPECT_EQ(decoded.value().arguments, original.arguments);
    for (char const* garbage : { "", "[]", "{}", "{\"args\":[1]}", "{\"args\":\"x\"}" })
        EXPECT_TRUE(decode_hand_over(garbage).is_error()) << garbage;
}

TEST(StoredUi, RequestPathsMapToKeysWithoutEscapingTheRoot)
{
    struct Case {
        char const* request;
        std::optional<std::string> key;
    };
    Case const cases[] = {
        { "/", "/index.html" },
        { "", "/index.html" },
        { "/index.html", "/index.html" },
        { "/assets/index-abc.js?v=1#x", "/assets/index-abc.js" },
        { "/assets/a%20b.css", "/assets/a b.css" },
        { "/../etc/passwd", std::nullopt },
        { "/assets/../../x", std::nullopt },
        { "/assets/%2e%2e/x", std::nullopt },
        { "/assets%2f..%2fx", std::nullopt },
        { "/a%5cb", std::nullopt },
        { "/a%00b", std::nullopt },
        { "/a%zz", std::nullopt },
        { "/a%4", std::nullopt },
        { "/./index.html", std::nullopt },
    };
    for (auto const& test : cases)
        EXPECT_EQ(stored_ui_key(test.request), test.key) << test.request;
}

}
