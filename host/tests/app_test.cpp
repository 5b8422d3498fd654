/*
 * Tests the start-up layer: filtering launch arguments down to thesis files, the open-files queue
 * and the signal a second launch sends, the exit command, the single-instance guard, hand-over
 * message encoding, and mapping request paths to stored UI keys. Most tests drive commands through
 * BridgeHarness, whose platform object records emitted events, window presentations and exit
 * requests. The single-instance tests use real Unix sockets in the abstract namespace and child
 * processes, each under a name derived from its own temporary folder.
 */
#include "app/app_commands.hpp"
#include "app/single_instance.hpp"
#include "support/bridge_harness.hpp"
#include "support/child_process.hpp"
#include "support/scoped_env.hpp"
#include "support/store_sandbox.hpp"
#include "support/temp_dir.hpp"
#include "ui/stored_ui.hpp"

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace velmar;
using namespace velmar::testing;

namespace {

// A kept path must exist, must not be a folder, and must end in .velmar in any letter case.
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

    // Input order is upper, other, folder, lower, missing, not_suffix, mixed, a flag, then an
    // empty string. Only upper, lower and mixed survive, in that order, so the filter keeps input
    // order rather than sorting ("B" stays before "a").
    auto kept = filter_thesis_files({ upper, other, folder, lower, missing, not_suffix, mixed, "--automation", "" });
    EXPECT_EQ(kept, (std::vector<std::string> { upper, lower, mixed }));
}

TEST(OpenFiles, TakeOpenFilesEmptiesTheQueue)
{
    BridgeHarness bridge;
    bridge.host.pending_open_files.append({ "/a.velmar", "/b.velmar" });
    // The first call returns the queue and empties it, so the second returns an empty array.
    EXPECT_EQ(bridge.call("take_open_files").value(), Json::array({ "/a.velmar", "/b.velmar" }));
    EXPECT_EQ(bridge.call("take_open_files").value(), Json::array());
}

TEST(OpenFiles, SecondLaunchQueuesFilesAndSignalsOnce)
{
    TempDir dir;
    auto first = dir.write("uno.velmar", "{}");
    auto second = dir.write("due.Velmar", "{}");
    BridgeHarness bridge;
    // Of the three paths after the program path, absent.velmar does not exist and is dropped; the
    // other two are queued in order.
    handle_second_launch(bridge.host, { "/usr/bin/velmar", first, dir / "absent.velmar", second });
    ASSERT_EQ(bridge.platform.events.size(), 1u);
    EXPECT_EQ(bridge.platform.events[0].name, "velmar://open-files");
    // The event carries no paths; the page must fetch them with take_open_files.
    EXPECT_TRUE(bridge.platform.events[0].payload.is_null());
    EXPECT_EQ(bridge.platform.presented, 1);
    EXPECT_EQ(bridge.call("take_open_files").value(), Json::array({ first, second }));
}

TEST(OpenFiles, SecondLaunchWithoutFilesOnlyPresentsTheWindow)
{
    BridgeHarness bridge;
    handle_second_launch(bridge.host, { "/usr/bin/velmar" });
    // Neither launch sends an event, whether the list holds only the program path or is empty, but
    // each one presents the window.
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
    // confirm_exit answers null and asks the platform for a single exit with code 0.
    EXPECT_EQ(bridge.platform.exit_requests, std::vector<int> { 0 });
}

// A name of its own for each test, so parallel runs never meet.
std::string test_instance_name(TempDir const& dir)
{
    // Mixing in the user id and the temporary folder's path gives each test its own name.
    return single_instance_name("app.test", ::getuid(), dir.path().string());
}

TEST(SingleInstance, SecondCopyHandsOverAbsolutePathsAndWorkingDirectory)
{
    TempDir dir;
    auto const name = test_instance_name(dir);
    auto server = InstanceServer::try_acquire(name);
    ASSERT_FALSE(server.is_error()) << server.error().message;
    ASSERT_TRUE(server.value());

    // A second acquire is not an error; it returns an empty value, meaning another copy holds the
    // name.
    auto again = InstanceServer::try_acquire(name);
    ASSERT_FALSE(again.is_error());
    EXPECT_FALSE(again.value()) << "the name must refuse a second first copy";

    std::mutex mutex;
    std::vector<HandOver> received;
    server.value()->start([&](HandOver hand_over) {
        std::lock_guard lock(mutex);
        received.push_back(std::move(hand_over));
    });
    // "rel.velmar" is relative and should reach the server joined to the sender's working
    // directory; "velmar" and the absolute path should arrive unchanged.
    HandOver hand_over { { "velmar", "rel.velmar", "/abs/x.velmar" }, "/home/studente" };
    auto sent = hand_over_to_running_copy(name, hand_over, std::chrono::seconds(3));
    ASSERT_FALSE(sent.is_error()) << sent.error().message;
    // The check runs straight after the send returns, so the test expects the handler to have run
    // by then.
    std::lock_guard lock(mutex);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].arguments, (std::vector<std::string> { "velmar", "/home/studente/rel.velmar", "/abs/x.velmar" }));
    EXPECT_EQ(received[0].working_directory, "/home/studente");
}

TEST(SingleInstance, HandOverToNobodyFailsQuickly)
{
    TempDir dir;
    auto started = std::chrono::steady_clock::now();
    // Nobody listens under this fresh name, so the send must fail, and well within three seconds
    // despite its 300 ms limit.
    auto sent = hand_over_to_running_copy(test_instance_name(dir), { { "velmar" }, "/" }, std::chrono::milliseconds(300));
    EXPECT_TRUE(sent.is_error());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

TEST(SingleInstance, SilentClientDoesNotStallLaterHandOvers)
{
    TempDir dir;
    auto const name = test_instance_name(dir);
    auto server = InstanceServer::try_acquire(name);
    ASSERT_TRUE(server.value());
    std::atomic<int> count { 0 };
    server.value()->start([&](HandOver) { ++count; });

    // A client that connects and never writes.
    int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zero-initialisation leaves sun_path[0] as 0, which puts the name in Linux's abstract
    // namespace.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    // The length counts only the leading zero and the name, because abstract names are not
    // NUL-terminated and any further bytes would become part of the name.
    auto const length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    ASSERT_EQ(::connect(silent, reinterpret_cast<sockaddr*>(&address), length), 0);

    // The hand-over must still succeed while the silent client stays connected, so the server must
    // not wait on that client before serving the next one.
    auto sent = hand_over_to_running_copy(name, { { "velmar" }, "/" }, std::chrono::seconds(5));
    EXPECT_FALSE(sent.is_error());
    ::close(silent);
    // The silent connection produced no hand-over, so exactly one call is counted.
    EXPECT_EQ(count.load(), 1);
}

// A name another user took first is a stranger: no paths or working folder are handed
// to it, and the launch learns that it may start without a guard.
TEST(SingleInstance, ANameHeldByAnotherUserIsToldNothing)
{
    // Binding under another user's id needs root, so the test skips otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    TempDir dir;
    auto const name = test_instance_name(dir);
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The stranger: listens under the name and reports how many bytes reach it.
        ::close(report[0]);
        int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        auto const length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        // The child drops to uid 65534 before binding, so the name belongs to another user. Any
        // failure exits without the ready byte, and the parent's read then fails.
        if (::setuid(65534) != 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, 1) != 0)
            ::_exit(1);
        // The parent waits for this byte, so the hand-over never races the bind.
        char ready = 'r';
        if (::write(report[1], &ready, 1) != 1)
            ::_exit(1);
        int client = ::accept(listener, nullptr, nullptr);
        pollfd wait { client, POLLIN, 0 };
        char buffer[4096];
        // The child waits up to two seconds for data, then reports 'h' if any byte arrived and 'n'
        // if none did.
        ssize_t got = ::poll(&wait, 1, 2000) > 0 ? ::read(client, buffer, sizeof buffer) : 0;
        char const heard = got > 0 ? 'h' : 'n';
        ::_exit(::write(report[1], &heard, 1) == 1 ? 0 : 1);
    }
    ::close(report[1]);
    char ready = 0;
    ASSERT_EQ(::read(report[0], &ready, 1), 1);

    auto sent = hand_over_to_running_copy(name, { { "velmar", "/home/studente/Tesi.velmar" }, "/home/studente" }, std::chrono::seconds(3));
    ASSERT_TRUE(sent.is_error());
    // The sender should detect the foreign owner and fail with Permission before writing anything.
    EXPECT_EQ(sent.error().code, ErrorCode::Permission);
    char heard = 0;
    ASSERT_EQ(::read(report[0], &heard, 1), 1);
    EXPECT_EQ(heard, 'n') << "the stranger received the hand-over";
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
}

// Launches as separate processes, each through the start-up step. Every launch of the
// user finds the running copy whatever its runtime and temporary folders are, a copy
// killed outright leaves nothing that stops the next start, and a copy with another
// data folder is a copy of its own.
TEST(SingleInstance, EveryLaunchOfTheUserFindsTheRunningCopy)
{
    StoreSandbox sandbox;
    TempDir elsewhere;
    auto launch = [](std::vector<std::string> arguments) {
        // Each launch runs the helper in its "instance" mode with the given arguments after it.
        arguments.insert(arguments.begin(), { VELMAR_TEST_HELPER, "instance" });
        return std::make_unique<ChildProcess>(arguments);
    };
    // Reads one line from the child and strips its newline; a failed read is recorded but returns
    // what was read.
    auto first_line = [](ChildProcess& child) {
        std::string line;
        EXPECT_TRUE(child.read_line(line));
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        return line;
    };

    auto first = launch({});
    ASSERT_EQ(first_line(*first), "first");

    struct Case {
        char const* name;
        char const* runtime_dir;   // nullptr: unset
        char const* temporary_dir; // nullptr: unset
    };
    // Each case changes XDG_RUNTIME_DIR and TMPDIR, and the second launch must still find the
    // running copy.
    Case const cases[] = {
        { "runtime folder unset", nullptr, nullptr },
        { "another runtime folder", "/nonexistent-run", nullptr },
        { "runtime folder unset, another temporary folder", nullptr, "/var/tmp" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        ScopedEnv env;
        if (test.runtime_dir)
            env.set("XDG_RUNTIME_DIR", test.runtime_dir);
        else
            env.unset("XDG_RUNTIME_DIR");
        if (test.temporary_dir)
            env.set("TMPDIR", test.temporary_dir);
        else
            env.unset("TMPDIR");
        // Pointer difference gives the case index, so the files are tesi0, tesi1 and tesi2.
        auto const thesis = elsewhere.write("tesi" + std::to_string(&test - cases) + ".velmar", "{}");
        auto second = launch({ thesis });
        EXPECT_EQ(first_line(*second), "handed-over");
        // The first copy prints what it received as a JSON array: the helper path, then the
        // thesis.
        EXPECT_EQ(first_line(*first), Json::array({ VELMAR_TEST_HELPER, thesis }).dump());
    }

    {
        ScopedEnv env;
        // Another data folder makes a separate copy, which reports "first" even while the original
        // runs.
        env.set("XDG_DATA_HOME", (elsewhere.path() / "data").string());
        auto other_profile = launch({});
        EXPECT_EQ(first_line(*other_profile), "first");
    }

    // After a SIGKILL nothing is cleaned up, yet the next launch must become the first copy.
    first->kill_now();
    first->wait();
    auto after_crash = launch({});
    EXPECT_EQ(first_line(*after_crash), "first");
}

TEST(SingleInstance, HandOverMessagesRoundTripAndRejectGarbage)
{
    // The non-ASCII name checks that encoding keeps UTF-8 text intact.
    HandOver original { { "velmar", "città.velmar" }, "/tmp" };
    auto text = encode_hand_over(original);
    // encode_hand_over ends the message with a newline, which is removed before decoding.
    text.pop_back(); // newline
    auto decoded = decode_hand_over(text);
    ASSERT_FALSE(decoded.is_error());
    EXPECT_EQ(decoded.value().arguments, original.arguments);
    // Each rejected case: empty text, an array, an object without args, args holding a number, and
    // args as a string.
    for (char const* garbage : { "", "[]", "{}", "{\"args\":[1]}", "{\"args\":\"x\"}" })
        EXPECT_TRUE(decode_hand_over(garbage).is_error()) << garbage;
}

TEST(StoredUi, RequestPathsMapToKeysWithoutEscapingTheRoot)
{
    struct Case {
        char const* request;
        std::optional<std::string> key;
    };
    // "" and "/" map to /index.html; query and fragment are dropped; %20 is decoded. Any "..",
    // encoded dot, slash or backslash, NUL, bad or short escape, or "." segment gives no key.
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
