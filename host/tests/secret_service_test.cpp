// The settings key in a real Secret Service: a private session bus (dbus-run-session)
// with GNOME Keyring, whose login keyring is created and unlocked for the test. Each
// host call runs as its own process, as separate starts of the app would.

#include "store/settings_protection.hpp"
#include "support/bridge_harness.hpp"
#include "support/child_process.hpp"
#include "support/store_sandbox.hpp"

#include "json.hpp"

#include <filesystem>
#include <fstream>
#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

using namespace velmar;
using namespace velmar::testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace fs = std::filesystem;

namespace {

// $1 is the helper, $2 the settings text as call arguments. Every line of output is
// one answer, in this order.
constexpr char const* session_script = R"SH(
helper="$1"
printf 'velmar-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
if ! gdbus wait --session --timeout 30 org.freedesktop.secrets; then
    echo '{"error":"the keyring did not start"}'
    kill $keyring
    exit 3
fi
DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/no-bus" "$helper" call settings_write '{"contents":"{\"made\":\"without keyring\"}"}'
"$helper" call settings_read '{}'
"$helper" call settings_write "$2"
"$helper" call settings_read '{}'
"$helper" forget-secret-key
"$helper" call settings_read '{}'
"$helper" call settings_write "$2"
"$helper" call settings_read '{}'
kill $keyring
wait $keyring 2>/dev/null
exit 0
)SH";

TEST(SecretService, SettingsKeyLivesInTheKeyringWhenOneIsReachable)
{
    for (auto const* program : { "dbus-run-session", "gnome-keyring-daemon", "gdbus" }) {
        if (!have_program(program))
            GTEST_SKIP() << program << " is not installed";
    }
    StoreSandbox sandbox;
    ::chmod((sandbox.root() / "run").c_str(), 0700);
    sandbox.env().unset("DBUS_SESSION_BUS_ADDRESS");
    auto const script = sandbox.root() / "session.sh";
    std::ofstream(script) << session_script;

    std::string const settings = R"({"anthropicKey":"sk-ant-keyring-77","lingua":"it"})";
    Json const write_arguments = { { "contents", settings } };
    auto finished = run_to_end({ "dbus-run-session", "--", "sh", script.string(), VELMAR_TEST_HELPER, write_arguments.dump() });
    ASSERT_EQ(finished.status, 0) << finished.output;

    std::vector<Json> answers;
    std::istringstream lines(finished.output);
    for (std::string line; std::getline(lines, line);)
        answers.push_back(Json::parse(line, nullptr, false));
    ASSERT_EQ(answers.size(), 8u) << finished.output;
    auto ok = [&](std::size_t i) { return answers[i].contains("ok") ? answers[i]["ok"] : Json("error: " + answers[i].value("error", std::string("?"))); };

    // Sealed with the key file while no bus could be reached, and still read once the
    // Secret Service is up: the envelope names the key it needs.
    EXPECT_TRUE(ok(0).is_null());
    EXPECT_EQ(ok(1), R"({"made":"without keyring"})");
    EXPECT_TRUE(fs::exists(sandbox.file("settings-key")));

    // The next write moves to the Secret Service.
    EXPECT_TRUE(ok(2).is_null());
    EXPECT_EQ(ok(3), settings);

    // Without its key in the keyring the file cannot be opened, and says why.
    EXPECT_EQ(ok(4), true);
    ASSERT_TRUE(answers[5].contains("error")) << answers[5].dump();
    EXPECT_EQ(answers[5]["error"], "settings.json cannot be unprotected: its key is not in this user's Secret Service");

    // A new key is made at the next write.
    EXPECT_TRUE(ok(6).is_null());
    EXPECT_EQ(ok(7), settings);
    auto const stored = slurp(sandbox.file("settings.json"));
    EXPECT_THAT(stored, StartsWith("velmar-protected-settings/1 secret-service "));
    EXPECT_THAT(stored, ::testing::Not(HasSubstr("sk-ant")));
    EXPECT_TRUE(fs::exists(sandbox.root() / "data/keyrings")) << "the keyring lives in the sandbox";
}

}

namespace {

// A Secret Service that takes its name on the bus and never answers a call, as a
// keyring waiting behind a password prompt looks to the program.
class SilentSecretService {
public:
    explicit SilentSecretService(std::string const& bus_address)
    {
        GError* error = nullptr;
        m_connection = g_dbus_connection_new_for_address_sync(bus_address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (!m_connection)
            throw std::runtime_error(error ? error->message : "no bus connection");
        g_dbus_connection_add_filter(m_connection, &SilentSecretService::drop_calls, nullptr, nullptr);
        GVariant* answer = g_dbus_connection_call_sync(m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", "org.freedesktop.secrets", 4u), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
        if (!answer)
            throw std::runtime_error(error ? error->message : "the name was not granted");
        g_variant_unref(answer);
    }
    SilentSecretService(SilentSecretService const&) = delete;
    SilentSecretService& operator=(SilentSecretService const&) = delete;
    ~SilentSecretService()
    {
        g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
        g_object_unref(m_connection);
    }

private:
    static GDBusMessage* drop_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer)
    {
        if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            g_object_unref(message);
            return nullptr;
        }
        return message;
    }

    GDBusConnection* m_connection { nullptr };
};

TEST(SecretService, AKeyringThatNeverAnswersHoldsUpNeitherTheWindowNorTheSettings)
{
    ASSERT_TRUE(have_program("dbus-daemon")) << "dbus-daemon is needed for a private session bus";
    StoreSandbox sandbox;
    ChildProcess bus({ "dbus-daemon", "--session", "--nofork", "--print-address" });
    std::string address;
    ASSERT_TRUE(bus.read_line(address));
    while (!address.empty() && address.back() == '\n')
        address.pop_back();
    sandbox.env().set("DBUS_SESSION_BUS_ADDRESS", address);
    SilentSecretService silent(address);

    // The write waits for the keyring on a worker; meanwhile other commands answer.
    BridgeHarness bridge;
    std::string const settings = R"({"anthropicKey":"sk-ant-silent-31","lingua":"it"})";
    Json const message = { { "cmd", "settings_write" }, { "args", { { "contents", settings } } }, { "token", BridgeHarness::secret } };
    std::optional<Result<std::string>> written;
    bridge.dispatcher.dispatch(message.dump(), [&](Result<std::string> answer) { written.emplace(std::move(answer)); });
    EXPECT_FALSE(written.has_value()) << "settings_write answered before the keyring did";
    EXPECT_TRUE(bridge.call("autosave_read").value().is_null());
    EXPECT_FALSE(written.has_value()) << "another command had to wait for the keyring";

    // Past the time limit the key file takes over.
    ASSERT_TRUE(bridge.platform.run_until([&] { return written.has_value(); }, std::chrono::seconds(60)));
    ASSERT_FALSE(written->is_error()) << written->error().message;
    auto const stored = slurp(sandbox.file("settings.json"));
    EXPECT_THAT(stored, StartsWith("velmar-protected-settings/1 key-file "));
    EXPECT_EQ(bridge.call("settings_read").value(), settings);

    // A file sealed in the keyring cannot be opened while it is silent, and says why.
    std::string in_keyring = stored;
    in_keyring.replace(stored.find("key-file"), 8, "secret-service");
    SettingsProtection protection(make_secret_service_keys(std::chrono::milliseconds(300)), make_key_file_keys(sandbox.file("settings-key")));
    auto opened = protection.unprotect(in_keyring);
    ASSERT_TRUE(opened.is_error());
    EXPECT_THAT(opened.error().message, HasSubstr("the Secret Service did not answer within 300 ms"));
}

}
