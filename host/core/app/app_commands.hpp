#pragma once

#include "../bridge/command_registry.hpp"
#include "../host_context.hpp"

namespace velmar {

// take_open_files, confirm_exit and selftest_log.
Result<void> register_app_commands(CommandRegistry& registry, HostContext& host);

// The first copy's side of a second launch: filter the handed-over arguments (the
// first one is the program path), queue the thesis files, signal the page when any
// were kept, and bring the window forward in every case. Runs on the event loop.
void handle_second_launch(HostContext& host, std::vector<std::string> const& arguments_with_program);

}
