#include "app_data.hpp"
#include "files/file_system.hpp"
#include "store/settings_protection.hpp"
#include "support/bridge_harness.hpp"
#include "support/store_sandbox.hpp"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmar;
using namespace velmar::testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace fs = std::filesystem;

namespace {

void put(fs::path const& path, std::string const& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Settings text with the kind of secret it really holds.
std::string const settings_text = R"({"anthropicKey":"sk-ant-velmar-4f9c2e7d","lingua":"it","tema":"scuro","nota":"perché 中文"})";

class Store : public ::testing::Test {
protected:
    Result<Json> call(std::string const& command, Json arguments = Json::object())
    {
        return bridge.call(command, std::move(arguments));
    }

    StoreSandbox sandbox;
    BridgeHarness bridge;
};

TEST_F(Store, FirstStartAnswersNullAndTheFirstAutosaveCreatesTheFolder)
{
    EXPECT_TRUE(call("settings_read").value().is_null());
    EXPECT_FALSE(fs::exists(sandbox.app_folder())) << "settings_read must not create the folder";

    EXPECT_TRUE(call("autosave_read").value().is_null());
    EXPECT_TRUE(fs::is_directory(sandbox.app_folder()));

    fs::remove_all(sandbox.root() / "data");
    std::string const thesis = R"({"titolo":"La tesi","capitoli":[]})";
    EXPECT_TRUE(call("autosave_write", { { "contents", thesis } }).value().is_null());
    EXPECT_EQ(slurp(sandbox.file("autosave.velmar")), thesis);
    EXPECT_EQ(call("autosave_read").value(), thesis);
}

TEST_F(Store, FolderFollowsXdgDataHomeAndFallsBackToHome)
{
    struct Case {
        std::optional<std::string> xdg_data_home;
        fs::path expected;
    };
    Case const cases[] = {
        { (sandbox.root() / "xdg").string(), sandbox.root() / "xdg/app.velmar.desktop" },
        { (sandbox.root() / "xdg/").string(), sandbox.root() / "xdg/app.velmar.desktop" },
        { std::nullopt, sandbox.root() / "home/.local/share/app.velmar.desktop" },
        { "", sandbox.root() / "home/.local/share/app.velmar.desktop" },
        { "relative/data", sandbox.root() / "home/.local/share/app.velmar.desktop" },
    };
    for (auto const& test : cases) {
        ScopedEnv env;
        if (test.xdg_data_home)
            env.set("XDG_DATA_HOME", *test.xdg_data_home);
        else
            env.unset("XDG_DATA_HOME");
        EXPECT_EQ(application_data_folder().value(), test.expected);
        EXPECT_EQ(models_folder().value(), test.expected / "models") << "models and settings share one folder";
        EXPECT_TRUE(call("autosave_write", { { "contents", "x" } }).value().is_null());
        EXPECT_EQ(slurp(test.expected / "autosave.velmar"), "x");
    }
}

// A relative HOME would move the folder with the working directory: like a relative
// XDG_DATA_HOME it is ignored, and the account's own home folder is used.
TEST_F(Store, RelativeOrEmptyHomeFallsBackToTheAccountsHomeFolder)
{
    struct passwd* account = ::getpwuid(::getuid());
    ASSERT_TRUE(account && account->pw_dir && account->pw_dir[0] == '/');
    fs::path const expected = fs::path(account->pw_dir) / ".local/share/app.velmar.desktop";
    for (char const* home : { "relative/home", "", "." }) {
        ScopedEnv env;
        env.unset("XDG_DATA_HOME");
        env.set("HOME", home);
        EXPECT_EQ(application_data_folder().value(), expected) << "HOME=" << home;
        EXPECT_EQ(models_folder().value(), expected / "models") << "HOME=" << home;
    }
}

TEST_F(Store, DictionariesAreWrittenReadAndDeletedById)
{
    EXPECT_TRUE(call("dict_read", { { "id", "it-IT_custom" } }).value().is_null());
    EXPECT_TRUE(fs::is_directory(sandbox.app_folder() / "dictionaries"));
    EXPECT_TRUE(call("dict_delete", { { "id", "it-IT_custom" } }).value().is_null());

    std::string const record = R"({"parole":["perché","tesi"]})";
    EXPECT_TRUE(call("dict_write", { { "id", "it-IT_custom" }, { "contents", record } }).value().is_null());
    EXPECT_EQ(slurp(sandbox.app_folder() / "dictionaries/it-IT_custom.json"), record);
    EXPECT_EQ(call("dict_read", { { "id", "it-IT_custom" } }).value(), record);

    std::string const longest(64, 'a');
    EXPECT_TRUE(call("dict_write", { { "id", longest }, { "contents", "{}" } }).value().is_null());
    EXPECT_TRUE(fs::exists(sandbox.app_folder() / "dictionaries" / (longest + ".json")));

    EXPECT_TRUE(call("dict_delete", { { "id", "it-IT_custom" } }).value().is_null());
    EXPECT_FALSE(fs::exists(sandbox.app_folder() / "dictionaries/it-IT_custom.json"));
    EXPECT_TRUE(call("dict_read", { { "id", "it-IT_custom" } }).value().is_null());
}

TEST_F(Store, BadDictionaryIdentifiersTouchNothing)
{
    std::string const ids[] = { std::string(65, 'a'), "", "it.IT", "../settings", "a/b", "a b", "perché", "a\\b", "..",
        "tab\t", std::string("a\0b", 3), "ü" };
    for (auto const& id : ids) {
        for (auto const& [command, arguments] : std::vector<std::pair<char const*, Json>> {
                 { "dict_read", { { "id", id } } },
                 { "dict_write", { { "id", id }, { "contents", "{}" } } },
                 { "dict_delete", { { "id", id } } },
             }) {
            auto answer = call(command, arguments);
            ASSERT_TRUE(answer.is_error()) << command << " " << id;
            EXPECT_EQ(answer.error().message, "identificativo non valido") << command << " " << id;
        }
    }
    EXPECT_FALSE(fs::exists(sandbox.root() / "data")) << "a refused identifier must not create any folder";
}

TEST_F(Store, StoreFilesThatAreNotUtf8FailWithTheDecodingError)
{
    put(sandbox.file("autosave.velmar"), "perch\xe9");
    put(sandbox.app_folder() / "dictionaries/it.json", "\xff");
    put(sandbox.file("settings.json"), "{\"a\":\"\xe9\"}");
    auto autosave = call("autosave_read");
    ASSERT_TRUE(autosave.is_error());
    EXPECT_EQ(autosave.error().message, "invalid UTF-8 at byte 5");
    auto dictionary = call("dict_read", { { "id", "it" } });
    ASSERT_TRUE(dictionary.is_error());
    EXPECT_EQ(dictionary.error().message, "invalid UTF-8 at byte 0");
    auto settings = call("settings_read");
    ASSERT_TRUE(settings.is_error());
    EXPECT_EQ(settings.error().message, "invalid UTF-8 at byte 6");
}

TEST_F(Store, SettingsRoundTripExactlyButAreNeverStoredInTheClear)
{
    for (auto const& text : { settings_text, std::string("{}"), std::string(" {\n}\n") }) {
        ASSERT_TRUE(call("settings_write", { { "contents", text } }).value().is_null());
        auto const stored = slurp(sandbox.file("settings.json"));
        EXPECT_THAT(stored, StartsWith("velmar-protected-settings/1 key-file "));
        EXPECT_THAT(stored, ::testing::Not(HasSubstr("sk-ant")));
        EXPECT_THAT(stored, ::testing::Not(HasSubstr("lingua")));
        EXPECT_EQ(call("settings_read").value(), text);
    }
    EXPECT_FALSE(fs::exists(sandbox.file("settings.tmp-velmar")));

    // A fresh host (nothing cached) reads it back too.
    BridgeHarness restarted;
    ASSERT_TRUE(call("settings_write", { { "contents", settings_text } }).value().is_null());
    EXPECT_EQ(restarted.call("settings_read", Json::object()).value(), settings_text);

    // The same text sealed twice gives different files (fresh nonce every time).
    auto const first = slurp(sandbox.file("settings.json"));
    ASSERT_TRUE(call("settings_write", { { "contents", settings_text } }).value().is_null());
    EXPECT_NE(slurp(sandbox.file("settings.json")), first);
}

TEST_F(Store, KeyFileIsPrivateToTheUser)
{
    ASSERT_TRUE(call("settings_write", { { "contents", settings_text } }).value().is_null());
    struct stat status { };
    ASSERT_EQ(::stat(sandbox.file("settings-key").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_uid, ::getuid());
    EXPECT_THAT(slurp(sandbox.file("settings-key")), StartsWith("velmar-settings-key/1 "));
}

// The safety copy is the whole thesis in the clear: only its owner may read it, also
// when an older copy was left readable by others.
TEST_F(Store, SafetyCopyIsPrivateToTheUser)
{
    mode_t const previous = ::umask(022);
    for (bool existed : { false, true }) {
        SCOPED_TRACE(existed ? "over a readable copy" : "first copy");
        if (existed) {
            put(sandbox.file("autosave.velmar"), "vecchia");
            ::chmod(sandbox.file("autosave.velmar").c_str(), 0644);
        }
        ASSERT_TRUE(call("autosave_write", { { "contents", "{\"titolo\":\"Tesi\"}" } }).value().is_null());
        struct stat status { };
        ASSERT_EQ(::stat(sandbox.file("autosave.velmar").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
    ::umask(previous);
}

TEST_F(Store, PlainJsonSettingsAreReadAsTheyAreAndProtectedAtTheNextWrite)
{
    std::string const plain = "\n  " + settings_text;
    put(sandbox.file("settings.json"), plain);
    EXPECT_EQ(call("settings_read").value(), plain);
    ASSERT_TRUE(call("settings_write", { { "contents", settings_text } }).value().is_null());
    EXPECT_THAT(slurp(sandbox.file("settings.json")), ::testing::Not(HasSubstr("sk-ant")));
    EXPECT_EQ(call("settings_read").value(), settings_text);
}

TEST_F(Store, SettingsThatCannotBeUnprotectedFailWithAClearText)
{
    ASSERT_TRUE(call("settings_write", { { "contents", settings_text } }).value().is_null());
    auto const sealed = slurp(sandbox.file("settings.json"));
    auto const payload_at = sealed.rfind(' ') + 1;
    std::string flipped = sealed;
    flipped[payload_at + 10] = flipped[payload_at + 10] == 'A' ? 'B' : 'A';
    std::string other_source = sealed;
    other_source.replace(sealed.find("key-file"), 8, "secret-service");

    struct Case {
        char const* name;
        std::string stored;
        char const* because;
    };
    Case const cases[] = {
        { "empty file", "", "neither JSON nor a protected settings file" },
        { "other text", "ciao", "neither JSON nor a protected settings file" },
        { "newer version", "velmar-protected-settings/2 key-file AAAA\n", "newer version of the program" },
        { "unknown key storage", "velmar-protected-settings/1 kwallet AAAA\n", "unknown key storage" },
        { "no payload", "velmar-protected-settings/1 key-file\n", "damaged" },
        { "bad Base64", "velmar-protected-settings/1 key-file ####\n", "damaged" },
        { "cut short", sealed.substr(0, payload_at + 20), "damaged" },
        { "altered", flipped, "another user, on another computer, or has been altered" },
        { "header swapped", other_source, "Secret Service cannot be reached" },
    };
    for (auto const& test : cases) {
        put(sandbox.file("settings.json"), test.stored);
        auto answer = call("settings_read");
        ASSERT_TRUE(answer.is_error()) << test.name;
        EXPECT_THAT(answer.error().message, StartsWith("settings.json cannot be unprotected: ")) << test.name;
        EXPECT_THAT(answer.error().message, HasSubstr(test.because)) << test.name;
    }

    // The key file went missing (or the settings came from another account).
    put(sandbox.file("settings.json"), sealed);
    fs::remove(sandbox.file("settings-key"));
    auto answer = call("settings_read");
    ASSERT_TRUE(answer.is_error());
    EXPECT_EQ(answer.error().message, "settings.json cannot be unprotected: its key file is missing");

    // A new key is made at the next write, and works.
    ASSERT_TRUE(call("settings_write", { { "contents", "{}" } }).value().is_null());
    EXPECT_EQ(call("settings_read").value(), "{}");
}

TEST_F(Store, SettingsAreNeverWrittenInTheClearWhenNoKeyCanBeHad)
{
    put(sandbox.file("settings.json"), "{\"vecchio\":true}");
    fs::create_directories(sandbox.file("settings-key")); // the key file cannot be read or made
    auto answer = call("settings_write", { { "contents", settings_text } });
    ASSERT_TRUE(answer.is_error());
    EXPECT_THAT(answer.error().message, StartsWith("settings cannot be protected: the Secret Service cannot be reached"));
    EXPECT_THAT(answer.error().message, HasSubstr("Is a directory"));
    EXPECT_EQ(slurp(sandbox.file("settings.json")), "{\"vecchio\":true}");
    EXPECT_FALSE(fs::exists(sandbox.file("settings.tmp-velmar")));
}

TEST_F(Store, UnreadableSettingsAreSetAsideUnderANewNameNeverOverwritten)
{
    EXPECT_TRUE(call("settings_set_aside").value().is_null()) << "nothing to set aside on a first start";
    for (std::string const stored : { "velmar-protected-settings/1 secret-service QUJD\n", "{\"rotto\":" }) {
        put(sandbox.file("settings.json"), stored);
        auto const name = call("settings_set_aside").value();
        ASSERT_TRUE(name.is_string());
        EXPECT_THAT(name.get<std::string>(), ::testing::MatchesRegex("settings\\.unreadable-[0-9]{8}-[0-9]{6}(-[0-9]+)?\\.json"));
        EXPECT_EQ(slurp(sandbox.app_folder() / name.get<std::string>()), stored);
        EXPECT_FALSE(fs::exists(sandbox.file("settings.json")));
    }
    // Two set aside within the same second keep apart.
    int kept = 0;
    for (auto const& entry : fs::directory_iterator(sandbox.app_folder()))
        kept += entry.path().filename().string().starts_with("settings.unreadable-") ? 1 : 0;
    EXPECT_EQ(kept, 2);
    ASSERT_TRUE(call("settings_write", { { "contents", "{}" } }).value().is_null());
    EXPECT_EQ(call("settings_read").value(), "{}");
}

// The key file is bound to the machine id: settings and key copied together to
// another computer open nothing.
TEST(SettingsProtection, KeyFileOpensOnlyOnTheComputerThatMadeIt)
{
    TempDir dir;
    auto const this_computer = dir.write("machine-a", "3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    auto const other_computer = dir.write("machine-b", "0123456789abcdef0123456789abcdef\n");
    auto protection_on = [&](std::string const& machine_id_file) {
        return SettingsProtection(make_key_file_keys(dir / "settings-key", { machine_id_file }), nullptr);
    };

    auto sealed = protection_on(this_computer).protect(settings_text);
    ASSERT_FALSE(sealed.is_error()) << sealed.error().message;
    EXPECT_EQ(protection_on(this_computer).unprotect(sealed.value()).value(), settings_text);
    auto elsewhere = protection_on(other_computer).unprotect(sealed.value());
    ASSERT_TRUE(elsewhere.is_error());
    EXPECT_THAT(elsewhere.error().message, HasSubstr("another user, on another computer"));

    auto no_id = protection_on(dir / "no-machine-id").unprotect(sealed.value());
    ASSERT_TRUE(no_id.is_error());
    EXPECT_THAT(no_id.error().message, HasSubstr("no machine id"));
}

// The preferred storage failing (no Secret Service) falls back to the key file, and
// the envelope names the storage that was used.
TEST(SettingsProtection, SealsWithTheFallbackWhenThePreferredStorageFails)
{
    StoreSandbox sandbox;
    TempDir dir;
    SettingsProtection protection(make_secret_service_keys(), make_key_file_keys(dir / "settings-key"));
    auto sealed = protection.protect("{}");
    ASSERT_FALSE(sealed.is_error()) << sealed.error().message;
    EXPECT_THAT(sealed.value(), StartsWith("velmar-protected-settings/1 key-file "));
    EXPECT_EQ(protection.unprotect(sealed.value()).value(), "{}");
}

}
