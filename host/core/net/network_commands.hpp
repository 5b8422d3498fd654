#pragma once

#include "../bridge/command_registry.hpp"
#include "../host_context.hpp"
#include "http_client.hpp"

#include <chrono>
#include <cstdint>
#include <string>

namespace velmar::net {

// Settings of the network commands. The defaults are the product's; tests change them
// to reach their own loopback servers and to keep waits short.
struct NetworkSettings {
    // The bounds of one proxy command: how long the whole call may take and the largest
    // reply body it hands to the page.
    struct Limits {
        std::chrono::milliseconds time_limit;
        std::uint64_t max_reply_bytes;
    };

    TlsSettings tls;
    std::string model_hub_base_url;
    Limits request_limits;
    Limits binary_limits;
    Limits upload_limits;
    Limits fetch_limits;
    // A model file goes to disk, so it may be far larger than a reply to the page.
    std::uint64_t max_model_bytes { 0 };

    static NetworkSettings defaults();
};

Result<void> register_network_commands(CommandRegistry& registry, HostContext& host, NetworkSettings settings);

}

namespace velmar {

// Registers the network proxy, model download and sign-in listener.
Result<void> register_network_commands(CommandRegistry& registry, HostContext& host);

}
