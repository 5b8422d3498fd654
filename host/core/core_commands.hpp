#pragma once

#include "bridge/command_registry.hpp"
#include "host_context.hpp"

namespace velmar {

// Registers every platform-free host command. The shell adds its own on top.
Result<void> register_core_commands(CommandRegistry& registry, HostContext& host);

}
