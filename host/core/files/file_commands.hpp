#pragma once

#include "../bridge/command_registry.hpp"
#include "../host_context.hpp"

namespace velmar {

// Registers the file commands (read, write atomically, folders, copy).
Result<void> register_file_commands(CommandRegistry& registry, HostContext& host);

}
