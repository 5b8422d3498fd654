#include "core_commands.hpp"

#include "app/app_commands.hpp"

namespace velmar {

Result<void> register_core_commands(CommandRegistry& registry, HostContext& host)
{
    TRY(register_app_commands(registry, host));
    return {};
}

}
