#pragma once

#include "../bridge/command_registry.hpp"
#include "../host_context.hpp"
#include "print_wait.hpp"

namespace velmar::print {

// Registers "print_to_pdf": the page printed by the platform into a temporary PDF file,
// answered as Base64 once the file is complete. A failure of the print backend answers
// at once with an "unsupported" error, which the page meets with its own PDF writer.
Result<void> register_print_commands(CommandRegistry& registry, HostContext& host, PrintWaitSettings settings);

}

namespace velmar {

Result<void> register_print_commands(CommandRegistry& registry, HostContext& host);

}
