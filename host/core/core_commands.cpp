/*
 * Registers the host's commands. register_core_commands fills the JSON registry from each feature
 * area, then moves the named file commands onto the file queue. That move must come after the
 * registrations, because run_on_queue fails for names not yet registered. register_byte_commands
 * adds the raw-byte file and autosave commands to the byte bridge. Both functions return the first
 * registration error and skip the registrations after it.
 */
#include "core_commands.hpp"

#include "app/app_commands.hpp"
#include "files/atomic_write.hpp"
#include "files/file_commands.hpp"
#include "files/file_system.hpp"
#include "net/network_commands.hpp"
#include "print/print_commands.hpp"
#include "store/store_commands.hpp"

namespace velmar {

Result<void> register_core_commands(CommandRegistry& registry, HostContext& host)
{
    TRY(register_app_commands(registry, host));
    TRY(register_file_commands(registry, host));
    TRY(register_store_commands(registry, host));
    TRY(register_network_commands(registry, host));
    TRY(register_print_commands(registry, host));
    // Writing and syncing tens of megabytes must not freeze the window.
    TRY(registry.run_on_queue({ "read_text_file", "read_binary_file", "write_text_file", "write_binary_file", "copy_file",
                                  "write_files_in_dir", "autosave_read", "autosave_write" },
        host.file_queue));
    return {};
}

Result<void> register_byte_commands(ByteBridge& bridge)
{
    TRY(bridge.add("write_file", [](CommandArgs const& args, std::string const& body) -> Result<std::string> {
        auto path = TRY(args.string("path"));
        auto flag = args.raw().find("autosave");
        // The autosave copy is made only for a JSON boolean true; 1 or "true" do not count.
        bool copy = flag != args.raw().end() && flag->is_boolean() && flag->get<bool>();
        // The safety copy first: a crash during the file's write then leaves the newest
        // text in the copy. A failing copy does not keep the file from being written.
        Result<void> copied {};
        if (copy) {
            auto autosave = autosave_file_path();
            // An autosave error is kept rather than returned, so the file itself is still written.
            copied = autosave.is_error() ? Result<void>(autosave.release_error()) : write_atomically(autosave.value(), body, FileAccess::OwnerOnly);
        }
        // An error from the file's own write is returned first and takes precedence over a copy
        // error.
        TRY(write_atomically(path, body));
        if (copied.is_error())
            return copied.release_error();
        // An empty answer body means success.
        return std::string();
    }));

    TRY(bridge.add("read_file", [](CommandArgs const& args, std::string const&) -> Result<std::string> {
        auto path = TRY(args.string("path"));
        // The file's contents become the answer body.
        return read_file(path);
    }));

    TRY(bridge.add("autosave_write", [](CommandArgs const&, std::string const& body) -> Result<std::string> {
        // The autosave file is written with owner-only access. A path error returns before
        // anything is written.
        TRY(write_atomically(TRY(autosave_file_path()), body, FileAccess::OwnerOnly));
        return std::string();
    }));

    TRY(bridge.add("autosave_read", [](CommandArgs const&, std::string const&) -> Result<std::string> {
        auto text = TRY(read_file_if_exists(TRY(autosave_file_path())));
        // A missing autosave answers an empty body, the same as an empty autosave file.
        return text ? std::move(*text) : std::string();
    }));
    return {};
}

}
