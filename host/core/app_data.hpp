#pragma once

#include "result.hpp"

#include <filesystem>

namespace velmar {

// The per-user application-data folder, shared by the settings, the autosave, the
// dictionaries and the downloaded models: $XDG_DATA_HOME/<identifier>, by default
// ~/.local/share/<identifier>. Only absolute values of XDG_DATA_HOME and HOME count:
// a relative one would move the folder with the working directory, so it is ignored and
// the home folder of the user's account is used instead. Resolved afresh on each call;
// nothing is created.
Result<std::filesystem::path> application_data_folder();

// The folder of downloaded model files inside the application-data folder.
Result<std::filesystem::path> models_folder();

}
