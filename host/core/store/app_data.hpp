#pragma once

#include "../result.hpp"

#include <string>
#include <string_view>

namespace velmar {

// The per-user application-data folder: $XDG_DATA_HOME/app.velmar.desktop, where
// XDG_DATA_HOME defaults to ~/.local/share. Only resolved, never created here.
Result<std::string> app_data_folder();

// A dictionary identifier: 1 to 64 ASCII letters, digits, "-" or "_". Nothing else can
// appear, so an identifier never leads out of the dictionaries folder.
bool is_valid_dictionary_id(std::string_view id);

}
