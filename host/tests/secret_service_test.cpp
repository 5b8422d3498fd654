// The settings key in a real Secret Service: a private session bus (dbus-run-session)
// with GNOME Keyring, whose login keyring is created and unlocked for the test. Each
// host call runs as its own process, as separate starts of the app would.

#include "support/child_process.hpp"
#include "support/store_sandbox.hpp"

#include "json.hpp"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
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
