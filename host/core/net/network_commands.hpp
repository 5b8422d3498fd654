#pragma once

#include "../bridge/command_registry.hpp"
#include "../host_context.hpp"
#include "http_client.hpp"
#include "print_wait.hpp"

#include <string>

namespace velmar::net {

// Settings of the network commands. The defaults are the product's; tests change them
// to reach their own loopback servers and to keep waits short.
struct NetworkSettings {
    TlsSettings tls;
    std::string model_hub_base_url;
    PrintWaitSettings print_wait;

    static NetworkSettings defaults();
};

Result<void> register_network_commands(CommandRegistry& registry, HostContext& host, NetworkSettings settings);

}

namespace velmar {

// Registers the network proxy, model download, sign-in listener and printing to PDF.
Result<void> register_network_commands(CommandRegistry& registry, HostContext& host);

}
