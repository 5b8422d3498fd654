#pragma once

#include "../bridge/command_registry.hpp"
#include "../host_context.hpp"

namespace velmar {

// Registers the network proxy, model download, sign-in listener and printing to PDF.
Result<void> register_network_commands(CommandRegistry& registry, HostContext& host);

}
