// The unit tests link no real web UI; the shell's scheme is tested end to end.
#include "ui/stored_ui.hpp"

namespace velmar {

std::span<StoredFile const> stored_ui_files()
{
    return {};
}

}
