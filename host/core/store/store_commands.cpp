#include "store_commands.hpp"

#include "../app_data.hpp"
#include "../files/atomic_write.hpp"
#include "../files/file_system.hpp"
#include "../text/utf8.hpp"
#include "settings_protection.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sodium.h>
#include <sys/stat.h>

namespace velmar {

namespace {

constexpr char const* autosave_name = "autosave.velmar";
constexpr char const* settings_name = "settings.json";
constexpr char const* dictionaries_name = "dictionaries";

enum class CreateFolder {
    No,
    Yes,
};

// A dictionary identifier: 1 to 64 ASCII letters, digits, "-" or "_". Nothing else can
// appear, so an identifier never leads out of the dictionaries folder.
bool is_valid_dictionary_id(std::string_view id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id) {
        bool const allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

Result<std::string> store_folder(CreateFolder create)
{
    auto folder = TRY(application_data_folder()).string();
    if (create == CreateFolder::Yes)
        TRY(make_dirs(folder));
    return folder;
}

// The dictionary file of `id`, after checking the identifier and creating the
// dictionaries folder. The identifier is checked first so a bad one touches nothing.
Result<std::string> dictionary_path(std::string const& id)
{
    if (!is_valid_dictionary_id(id))
        return Error { "identificativo non valido", ErrorCode::InvalidArgs };
    auto folder = (TRY(application_data_folder()) / dictionaries_name).string();
    TRY(make_dirs(folder));
    return folder + "/" + id + ".json";
}

// The text of a store file, or null when it does not exist.
Result<Json> read_text_or_null(std::string const& path)
{
    auto text = TRY(read_file_if_exists(path));
    if (!text)
        return Json(nullptr);
    TRY(check_utf8(*text));
    return Json(std::move(*text));
}

// The settings commands wait for the key store on a worker, so a keyring that prompts
// never holds up the window; one at a time, so writes land in the order they came.
std::mutex& settings_mutex()
{
    static std::mutex mutex;
    return mutex;
}

void run_settings_command(HostContext& host, Reply reply, std::function<Result<Json>()> command)
{
    host.tasks.run([reply = std::move(reply), command = std::move(command)] {
        std::lock_guard lock(settings_mutex());
        reply(command());
    });
}

// A free name beside settings.json for a file that cannot be read now, dated so several
// set aside over time stay apart.
std::string set_aside_name(std::string const& folder)
{
    std::time_t const now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string const base = std::string("settings.unreadable-") + stamp;
    auto taken = [&folder](std::string const& name) {
        struct stat status { };
        std::string path = folder;
        path += '/';
        path += name;
        return ::lstat(path.c_str(), &status) == 0;
    };
    std::string name = base + ".json";
    for (int n = 2; taken(name); ++n) {
        name = base;
        name += '-';
        name += std::to_string(n);
        name += ".json";
    }
    return name;
}

}

Result<std::string> autosave_file_path()
{
    return TRY(store_folder(CreateFolder::Yes)) + "/" + autosave_name;
}

Result<void> register_store_commands(CommandRegistry& registry, HostContext& host)
{
    if (sodium_init() < 0)
        return Error { "libsodium could not start" };

    TRY(registry.add("autosave_read", [](CommandArgs const&) -> Result<Json> {
        auto folder = TRY(store_folder(CreateFolder::Yes));
        return read_text_or_null(folder + "/" + autosave_name);
    }));

    TRY(registry.add("autosave_write", [](CommandArgs const& args) -> Result<Json> {
        auto contents = TRY(args.string("contents"));
        auto folder = TRY(store_folder(CreateFolder::Yes));
        // The safety copy holds the whole thesis in the clear: private to the user.
        TRY(write_atomically(folder + "/" + autosave_name, contents, FileAccess::OwnerOnly));
        return Json(nullptr);
    }));

    TRY(registry.add_async("settings_read", [&host](CommandArgs const&, Reply reply) {
        run_settings_command(host, std::move(reply), []() -> Result<Json> {
            auto folder = TRY(store_folder(CreateFolder::No));
            auto stored = TRY(read_file_if_exists(folder + "/" + settings_name));
            if (!stored)
                return Json(nullptr);
            auto protection = SettingsProtection::for_user(folder);
            return Json(TRY(protection.unprotect(*stored)));
        });
    }));

    TRY(registry.add_async("settings_write", [&host](CommandArgs const& args, Reply reply) {
        auto contents = args.string("contents");
        if (contents.is_error())
            return reply(contents.release_error());
        run_settings_command(host, std::move(reply), [contents = std::move(contents).value()]() -> Result<Json> {
            auto folder = TRY(store_folder(CreateFolder::Yes));
            auto protection = SettingsProtection::for_user(folder);
            auto sealed = TRY(protection.protect(contents));
            TRY(write_atomically(folder + "/" + settings_name, sealed));
            return Json(nullptr);
        });
    }));

    // Keeps a settings.json that cannot be read now under a new name, so the next write
    // starts afresh without destroying it. Answers the new name, or null without a file.
    TRY(registry.add_async("settings_set_aside", [&host](CommandArgs const&, Reply reply) {
        run_settings_command(host, std::move(reply), []() -> Result<Json> {
            auto folder = TRY(store_folder(CreateFolder::No));
            auto const path = folder + "/" + settings_name;
            struct stat status { };
            if (::lstat(path.c_str(), &status) != 0)
                return Json(nullptr);
            auto const name = set_aside_name(folder);
            if (std::rename(path.c_str(), (folder + "/" + name).c_str()) != 0)
                return Error { "settings.json cannot be set aside: " + std::string(std::strerror(errno)) };
            return Json(name);
        });
    }));

    TRY(registry.add("dict_read", [](CommandArgs const& args) -> Result<Json> {
        auto path = TRY(dictionary_path(TRY(args.string("id"))));
        return read_text_or_null(path);
    }));

    TRY(registry.add("dict_write", [](CommandArgs const& args) -> Result<Json> {
        auto id = TRY(args.string("id"));
        auto contents = TRY(args.string("contents"));
        auto path = TRY(dictionary_path(id));
        TRY(write_atomically(path, contents));
        return Json(nullptr);
    }));

    TRY(registry.add("dict_delete", [](CommandArgs const& args) -> Result<Json> {
        auto path = TRY(dictionary_path(TRY(args.string("id"))));
        TRY(remove_file_if_exists(path));
        return Json(nullptr);
    }));

    return {};
}

}
