#include "core_commands.hpp"

#include "app/app_commands.hpp"
#include "files/file_commands.hpp"
#include "net/network_commands.hpp"
#include "print/print_commands.hpp"
#include "store/store_commands.hpp"

namespace velmar {

Result<void> register_core_commands(CommandRegistry& registry, HostContext& host)
{
    TRY(register_app_commands(registry, host));
    TRY(register_file_commands(registry, host));
    TRY(register_store_commands(registry, host));
    TRY(register_network_commands(registry, host));
    TRY(register_print_commands(registry, host));
    return {};
}

}
