/*
 * Checks page sizes and waits for the platform's PDF output. The file's size is polled until it
 * stays non-zero and unchanged for enough polls, then the file is read whole and accepted once its
 * tail holds the PDF end marker; otherwise polling continues. A failure callback checked on every
 * poll, and an overall time limit, end the wait early.
 */
#include "print_wait.hpp"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace velmar::print {

static constexpr double largest_page_side_pt = 14400; // 200 inches, the largest page a PDF allows

Result<double> read_page_side(CommandArgs const& args, std::string_view key)
{
    double value = TRY(args.number(key));
    // For example, 595.28 passes, while 0, negative values, NaN, infinity and 20000 are refused.
    if (!std::isfinite(value) || value <= 0 || value > largest_page_side_pt) {
        return Error { "invalid args `" + std::string(key) + "` for command `" + args.command()
                + "`: expected a number of points above 0 and at most 14400",
            ErrorCode::InvalidArgs };
    }
    return value;
}

// Only the last 1024 bytes are searched for the end marker.
static constexpr std::size_t end_marker_window = 1024;
static constexpr int stable_polls_needed = 2; // after the first sighting: three polls in all

std::filesystem::path print_temporary_path()
{
    std::error_code error;
    auto folder = std::filesystem::temp_directory_path(error);
    if (error)
        folder = "/tmp";
    // The name depends only on the process id, so every print in one process reuses the same path.
    return folder / ("velmar-" + std::to_string(::getpid()) + ".pdf");
}

bool has_pdf_end_marker(std::string_view bytes)
{
    if (bytes.size() > end_marker_window)
        bytes = bytes.substr(bytes.size() - end_marker_window);
    return bytes.find("%%EOF") != std::string_view::npos;
}

static Result<std::string> read_whole_file(std::filesystem::path const& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Error::from_syscall("open", path.string(), errno);
    std::string bytes;
    char buffer[65536];
    while (true) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            int error = errno;
            ::close(fd);
            return Error::from_syscall("read", path.string(), error);
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

Result<std::string> wait_for_print_file(std::filesystem::path const& path, PrintWaitSettings const& settings,
    PrintFailure const& failed)
{
    auto started = std::chrono::steady_clock::now();
    // Starting at -1 means the first size seen never counts as stable.
    std::int64_t last_size = -1;
    int stable_polls = 0;
    while (true) {
        if (std::chrono::steady_clock::now() - started >= settings.time_limit)
            return Error { "timeout", ErrorCode::Timeout };
        std::this_thread::sleep_for(settings.poll_interval);
        // The callback may be empty, in which case only the time limit ends the wait early.
        if (failed) {
            if (auto failure = failed())
                return std::move(*failure);
        }

        struct stat info { };
        if (::stat(path.c_str(), &info) != 0)
            continue; // not created yet
        // For example, sizes 0, 1200, 1200, 1200: the 0 resets, the first 1200 is recorded, and
        // the next two polls raise stable_polls to 2, so the file is read.
        if (info.st_size != last_size || info.st_size == 0) {
            last_size = info.st_size;
            stable_polls = 0;
            continue;
        }
        if (++stable_polls < stable_polls_needed)
            continue;
        auto bytes = TRY(read_whole_file(path));
        // Without the marker the loop goes on with stable_polls still at 2, so the next poll with
        // an unchanged size reads the file again.
        if (has_pdf_end_marker(bytes))
            return bytes;
    }
}

}
