/*
 * Downloads model files from a hub into a local folder and manages that folder. fetch_model skips
 * the download when a non-empty file is already there. Otherwise it streams a GET through
 * perform() into a BlockWriter, which gathers 1,000,000-byte blocks into a ".part" file and
 * reports thinned progress. Only a complete, successful body is renamed into place. The size
 * helper reads the folder's direct entries, and the clear helper removes the whole tree.
 */
#include "model_download.hpp"

#include "../files/file_descriptor.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace velmar::net {

static constexpr std::size_t block_bytes = 1'000'000;
static constexpr char const* model_user_agent = "Velmar (thesis writing app)";

std::optional<std::string> model_local_name(std::string_view url, std::string_view hub_base_url)
{
    // Example: with base B, the URL B + "org/model v1.gguf" gives "org_model_v1.gguf".
    if (hub_base_url.empty() || !url.starts_with(hub_base_url))
        return std::nullopt;
    auto rest = url.substr(hub_base_url.size());
    std::string name;
    name.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        auto byte = static_cast<unsigned char>(rest[i]);
        bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
            || byte == '.' || byte == '-';
        if (kept) {
            name += static_cast<char>(byte);
        } else if (byte < 0x80 || (byte & 0xC0) != 0x80) {
            name += '_'; // one per character: UTF-8 continuation bytes add nothing
        }
    }
    // "", "." and ".." would name the folder itself or its parent.
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    return name;
}

std::filesystem::path model_partial_path(std::filesystem::path const& local_path)
{
    auto partial = local_path;
    partial += ".part";
    return partial;
}

namespace {

// Collects the body into blocks and writes each whole block to the partial file.
class BlockWriter {
public:
    BlockWriter(std::filesystem::path partial, ModelProgress const& progress)
        : m_partial(std::move(partial))
        , m_progress(progress)
    {
        // Reserving one block up front keeps appends from reallocating.
        m_block.reserve(block_bytes);
    }

    Result<void> open()
    {
        if (m_file.is_open())
            return {};
        // The file is opened lazily, at the first flush. O_TRUNC discards whatever an earlier
        // failed attempt left in the partial file.
        m_file = FileDescriptor(::open(m_partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!m_file.is_open())
            return Error::from_syscall("open", m_partial.string(), errno);
        return {};
    }

    Result<void> append(std::string_view piece, std::uint64_t total)
    {
        m_total = total;
        while (!piece.empty()) {
            // Example: with 999,000 bytes buffered, a 5,000-byte piece tops the block up with
            // 1,000 bytes and flushes it. The remaining 4,000 bytes start the next block.
            auto taken = std::min(piece.size(), block_bytes - m_block.size());
            m_block.append(piece.substr(0, taken));
            piece.remove_prefix(taken);
            if (m_block.size() == block_bytes)
                TRY(flush());
        }
        return {};
    }

    Result<void> flush()
    {
        TRY(open());
        std::string_view rest = m_block;
        while (!rest.empty()) {
            ssize_t written = ::write(m_file.get(), rest.data(), rest.size());
            // A write interrupted by a signal is retried, and a partial write continues from where
            // it stopped.
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                return Error::from_syscall("write", m_partial.string(), errno);
            if (written == 0)
                return Error::from_syscall("write", m_partial.string(), ENOSPC);
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        m_loaded += m_block.size();
        m_block.clear();
        // Example with the default step of 2,000,000: the flushes at 1M and 2M report nothing, 3M
        // reports, then 6M, 9M and so on.
        if (m_thinner.should_report(m_loaded) && m_progress)
            m_progress(m_loaded, m_total);
        return {};
    }

    Result<void> close()
    {
        if (!m_block.empty())
            TRY(flush());
        TRY(open()); // an empty body still makes a (zero-length) file
        // release() hands the descriptor to close() so that a close error can be reported, and the
        // destructor will not close it a second time.
        if (::close(m_file.release()) != 0)
            return Error::from_syscall("close", m_partial.string(), errno);
        return {};
    }

    std::uint64_t loaded() const { return m_loaded; }

private:
    std::filesystem::path m_partial;
    // This is a reference, so the progress callback must outlive the writer. fetch_model keeps
    // both in its own scope.
    ModelProgress const& m_progress;
    FileDescriptor m_file;
    std::string m_block;
    std::uint64_t m_loaded { 0 };
    std::uint64_t m_total { 0 };
    ProgressThinner m_thinner;
};

}

static bool is_success(long status)
{
    return status >= 200 && status <= 299;
}

static Error http_status_error(long status)
{
    return Error { "HTTP " + std::to_string(status), ErrorCode::Network };
}

Result<std::filesystem::path> fetch_model(ModelFetch const& fetch)
{
    std::error_code error;
    // create_directories succeeds when the folder already exists.
    std::filesystem::create_directories(fetch.models_folder, error);
    if (error)
        return Error::from_syscall("mkdir", fetch.models_folder.string(), error.value());

    auto local_path = fetch.models_folder / fetch.local_name;
    struct stat info { };
    // Only a non-empty regular file counts as downloaded; an empty one is fetched again.
    if (::stat(local_path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        return local_path;

    auto partial_path = model_partial_path(local_path);
    BlockWriter writer(partial_path, fetch.progress);
    HttpRequest request;
    request.method = "GET";
    request.url = fetch.url;
    request.user_agent = model_user_agent;
    request.max_body_bytes = fetch.max_bytes;
    request.stall_limit = fetch.stall_limit;
    auto sink = [&](long status, std::optional<std::uint64_t> content_length, std::string_view piece) -> Result<void> {
        // Nothing is written for a failed reply, not even an empty partial file.
        if (!is_success(status))
            return http_status_error(status);
        return writer.append(piece, content_length.value_or(0));
    };
    // When the sink refused the reply, perform() returns that error here. The check below covers a
    // non-2xx reply with no body, where the sink was never called.
    auto response = TRY(perform(request, fetch.tls, sink));
    if (!is_success(response.status))
        return http_status_error(response.status);

    // Also flushes the last, partly filled block. With an empty 2xx body, it creates an empty
    // file.
    TRY(writer.close());
    // The rename replaces any file already at local_path, such as an empty one.
    std::filesystem::rename(partial_path, local_path, error);
    if (error)
        return Error::from_syscall("rename", partial_path.string() + " → " + local_path.string(), error.value());
    if (fetch.progress)
        fetch.progress(writer.loaded(), writer.loaded());
    return local_path;
}

Result<std::uint64_t> models_folder_size(std::filesystem::path const& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // A missing folder counts as size 0 rather than as an error.
    if (error == std::errc::no_such_file_or_directory)
        return std::uint64_t { 0 };
    if (error)
        return Error::from_syscall("opendir", folder.string(), error.value());
    std::uint64_t total = 0;
    for (auto const& entry : entries) {
        std::error_code entry_error;
        auto status = entry.symlink_status(entry_error);
        // symlink_status does not follow links, so a link to a large file elsewhere adds nothing.
        if (entry_error || !std::filesystem::is_regular_file(status))
            continue; // folders, links and unreadable entries contribute nothing
        auto size = entry.file_size(entry_error);
        if (!entry_error)
            total += size;
    }
    return total;
}

Result<void> clear_models_folder(std::filesystem::path const& folder)
{
    std::error_code error;
    // A folder that does not exist is not an error for remove_all.
    std::filesystem::remove_all(folder, error);
    if (error)
        return Error::from_syscall("remove_all", folder.string(), error.value());
    return {};
}

}
