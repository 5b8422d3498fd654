#include "store_commands.hpp"

#include "../app_data.hpp"
#include "../files/atomic_write.hpp"
#include "../files/file_system.hpp"
#include "../text/utf8.hpp"
#include "settings_protection.hpp"

#include <sodium.h>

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

}

Result<std::string> autosave_file_path()
{
    return TRY(store_folder(CreateFolder::Yes)) + "/" + autosave_name;
}

Result<void> register_store_commands(CommandRegistry& registry, HostContext&)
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
        TRY(write_atomically(folder + "/" + autosave_name, contents));
        return Json(nullptr);
    }));

    TRY(registry.add("settings_read", [](CommandArgs const&) -> Result<Json> {
        auto folder = TRY(store_folder(CreateFolder::No));
        auto stored = TRY(read_file_if_exists(folder + "/" + settings_name));
        if (!stored)
            return Json(nullptr);
        auto protection = SettingsProtection::for_user(folder);
        return Json(TRY(protection.unprotect(*stored)));
    }));

    TRY(registry.add("settings_write", [](CommandArgs const& args) -> Result<Json> {
        auto contents = TRY(args.string("contents"));
        auto folder = TRY(store_folder(CreateFolder::Yes));
        auto protection = SettingsProtection::for_user(folder);
        auto sealed = TRY(protection.protect(contents));
        TRY(write_atomically(folder + "/" + settings_name, sealed));
        return Json(nullptr);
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
