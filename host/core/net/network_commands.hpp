#pragma once

#include "../bridge/command_registry.hpp"
#include "../host_context.hpp"
#include "http_client.hpp"

#include <string>

namespace velmar::net {

// Settings of the network commands. The defaults are the product's; tests change them
// to reach their own loopback servers and to keep waits short.
struct NetworkSettings {
    TlsSettings tls;
    std::string model_hub_base_url;

    static NetworkSettings defaults();
};

Result<void> register_network_commands(CommandRegistry& registry, HostContext& host, NetworkSettings settings);

}

namespace velmar {

// Registers the network proxy, model download and sign-in listener.
Result<void> register_network_commands(CommandRegistry& registry, HostContext& host);

}
