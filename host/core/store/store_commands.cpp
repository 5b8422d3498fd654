#include "store_commands.hpp"

namespace velmar {

Result<void> register_store_commands(CommandRegistry&, HostContext&)
{
    return {};
}

}
