#pragma once

#include "../bridge/command_args.hpp"
#include "../result.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::print {

struct PrintWaitSettings {
    std::chrono::milliseconds poll_interval { 250 };
    std::chrono::milliseconds time_limit { std::chrono::seconds(180) };
};

// A paper side in points from the command's arguments: above 0 and at most 14400.
Result<double> read_page_side(CommandArgs const& args, std::string_view key);

// The file the page is printed into: "velmar-<pid>.pdf" in the temporary folder.
std::filesystem::path print_temporary_path();

// True when "%%EOF" occurs within the last 1024 bytes.
bool has_pdf_end_marker(std::string_view bytes);

// Answers the print backend's failure once it has reported one. Called from the waiting
// thread on every poll.
using PrintFailure = std::function<std::optional<Error>()>;

// Waits on the calling (blocking) thread until the print backend has finished writing
// `path`: a non-zero size seen unchanged on three polls in a row and the end marker
// present. Answers the bytes, "timeout", the read error, or the failure `failed` reports.
// Leaves the file alone.
Result<std::string> wait_for_print_file(std::filesystem::path const& path, PrintWaitSettings const& settings,
    PrintFailure const& failed = {});

}
