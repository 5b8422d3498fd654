#pragma once

#include "../bridge/command_registry.hpp"
#include "../host_context.hpp"

#include <string>

namespace velmar {

// Registers the file commands (read, write atomically, folders, copy).
Result<void> register_file_commands(CommandRegistry& registry, HostContext& host);

// A file name from the page made safe to join to a folder: each of / \ : * ? " < > |
// becomes "-"; every other character, non-ASCII ones included, is kept.
std::string safe_file_name(std::string name);

}
