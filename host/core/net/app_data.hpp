#pragma once

#include "../result.hpp"

#include <filesystem>

namespace velmar::net {

// The per-user application-data folder: $XDG_DATA_HOME/<identifier>, by default
// ~/.local/share/<identifier>. Resolved afresh on each call; nothing is created.
Result<std::filesystem::path> application_data_folder();

// The folder of downloaded model files inside the application-data folder.
Result<std::filesystem::path> models_folder();

}
