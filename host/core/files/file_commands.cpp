#include "file_commands.hpp"

namespace velmar {

Result<void> register_file_commands(CommandRegistry&, HostContext&)
{
    return {};
}

}
