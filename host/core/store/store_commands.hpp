#pragma once

#include "../bridge/command_registry.hpp"
#include "../host_context.hpp"

namespace velmar {

// Registers the application-data store (safety copy, settings, dictionaries).
Result<void> register_store_commands(CommandRegistry& registry, HostContext& host);

// Path of the safety copy in the application-data folder, the folder created if needed.
Result<std::string> autosave_file_path();

}
