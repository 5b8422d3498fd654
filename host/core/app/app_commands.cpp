#include "app_commands.hpp"

#include <cstdio>

namespace velmar {

Result<void> register_app_commands(CommandRegistry& registry, HostContext& host)
{
    TRY(registry.add("take_open_files", [&host](CommandArgs const&) -> Result<Json> {
        Json paths = Json::array();
        for (auto& path : host.pending_open_files.take_all())
            paths.push_back(std::move(path));
        return paths;
    }));
    TRY(registry.add("confirm_exit", [&host](CommandArgs const&) -> Result<Json> {
        host.exit_confirmed.store(true);
        host.platform.request_exit(0);
        return Json(nullptr);
    }));
    TRY(registry.add("selftest_log", [](CommandArgs const& args) -> Result<Json> {
        auto message = TRY(args.string("message"));
        std::fprintf(stderr, "[selftest] %s\n", message.c_str());
        std::fflush(stderr);
        return Json(nullptr);
    }));
    return {};
}

void handle_second_launch(HostContext& host, std::vector<std::string> const& arguments_with_program)
{
    std::vector<std::string> arguments;
    if (arguments_with_program.size() > 1)
        arguments.assign(arguments_with_program.begin() + 1, arguments_with_program.end());
    auto kept = filter_thesis_files(arguments);
    if (!kept.empty()) {
        host.pending_open_files.append(kept);
        host.platform.emit_event("velmar://open-files", nullptr);
    }
    host.platform.present_main_window();
}

}
