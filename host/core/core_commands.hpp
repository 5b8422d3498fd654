#pragma once

#include "bridge/byte_bridge.hpp"
#include "bridge/command_registry.hpp"
#include "host_context.hpp"

namespace velmar {

// Registers every platform-free host command. The shell adds its own on top. File
// commands run one after another off the event-loop thread.
Result<void> register_core_commands(CommandRegistry& registry, HostContext& host);

// Registers the commands that carry large values as raw bytes:
// - `write_file` {path, autosave?}: writes the body to `path` in one step; with
//   `autosave` true the same bytes also become the safety copy.
// - `read_file` {path}: answers the file's bytes.
// - `autosave_write`: the body becomes the safety copy (empty: no copy).
// - `autosave_read`: the safety copy's bytes, empty when there is none.
Result<void> register_byte_commands(ByteBridge& bridge);

}
