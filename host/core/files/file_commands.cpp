/*
 * Fills the command registry with the file commands the page calls by name. Each handler reads its
 * arguments from CommandArgs, calls the file, base64 and UTF-8 helpers, and turns the outcome into
 * Json. The first failing step ends the handler with that step's error through TRY. Every write
 * goes through write_atomically, so a failed write leaves the old file in place.
 */
#include "file_commands.hpp"

#include "../text/base64.hpp"
#include "../text/utf8.hpp"
#include "atomic_write.hpp"
#include "file_system.hpp"

#include <string_view>

namespace velmar {

std::string safe_file_name(std::string name)
{
    // Each of these characters becomes "-", so "a/b:c" becomes "a-b-c".
    static constexpr std::string_view unsafe = "/\\:*?\"<>|";
    for (char& c : name) {
        if (unsafe.find(c) != std::string_view::npos)
            c = '-';
    }
    return name;
}

static std::string join_path(std::string const& folder, std::string const& name)
{
    // An empty folder leaves the bare name, which the system resolves against the working
    // directory; a trailing slash is not doubled.
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

static Json null_json()
{
    return Json(nullptr);
}

Result<void> register_file_commands(CommandRegistry& registry, HostContext&)
{
    TRY(registry.add("read_text_file", [](CommandArgs const& args) -> Result<Json> {
        auto path = TRY(args.string("path"));
        auto text = TRY(read_file(path));
        // Text that is not well-formed UTF-8 fails the command instead of reaching the page; such
        // content goes through read_binary_file.
        TRY(check_utf8(text));
        return Json(std::move(text));
    }));

    TRY(registry.add("read_binary_file", [](CommandArgs const& args) -> Result<Json> {
        auto path = TRY(args.string("path"));
        auto bytes = TRY(read_file(path));
        return Json(encode_base64(bytes));
    }));

    TRY(registry.add("write_text_file", [](CommandArgs const& args) -> Result<Json> {
        auto path = TRY(args.string("path"));
        auto contents = TRY(args.string("contents"));
        TRY(write_atomically(path, contents));
        // Commands that have no answer reply with JSON null.
        return null_json();
    }));

    TRY(registry.add("write_binary_file", [](CommandArgs const& args) -> Result<Json> {
        auto path = TRY(args.string("path"));
        auto base64 = TRY(args.string("base64"));
        auto bytes = TRY(decode_base64(base64));
        TRY(write_atomically(path, bytes));
        return null_json();
    }));

    TRY(registry.add("make_dirs", [](CommandArgs const& args) -> Result<Json> {
        auto path = TRY(args.string("path"));
        TRY(make_dirs(path));
        return null_json();
    }));

    TRY(registry.add("paths_exist", [](CommandArgs const& args) -> Result<Json> {
        auto paths = TRY(args.string_list("paths"));
        Json answer = Json::array();
        // is_regular_file never fails, so a folder, a missing path or a path with a NUL byte each
        // answer false at its own position in the list.
        for (auto const& path : paths)
            answer.push_back(is_regular_file(path));
        return answer;
    }));

    TRY(registry.add("file_size", [](CommandArgs const& args) -> Result<Json> {
        auto path = TRY(args.string("path"));
        return Json(TRY(file_size(path)));
    }));

    TRY(registry.add("copy_file", [](CommandArgs const& args) -> Result<Json> {
        auto from = TRY(args.string("from"));
        auto to = TRY(args.string("to"));
        // Missing parent folders of the destination are created first; a bare file name has no
        // parent and skips this.
        if (auto folder = parent_folder(to); !folder.empty())
            TRY(make_dirs(folder));
        TRY(copy_file(from, to));
        return null_json();
    }));

    TRY(registry.add("write_files_in_dir", [](CommandArgs const& args) -> Result<Json> {
        auto dir = TRY(args.string("dir"));
        auto files = TRY(args.string_pairs("files"));
        Json written = Json::array();
        // Files are written in the given order. Undecodable base64 text or a failed write stops
        // the loop, and files written before it stay on disk even though the command fails.
        for (auto const& [name, base64] : files) {
            auto path = join_path(dir, safe_file_name(name));
            auto bytes = TRY(decode_base64(base64));
            TRY(write_atomically(path, bytes));
            written.push_back(std::move(path));
        }
        return written;
    }));

    return {};
}

}
