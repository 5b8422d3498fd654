#include "network_commands.hpp"

namespace velmar {

Result<void> register_network_commands(CommandRegistry&, HostContext&)
{
    return {};
}

}
