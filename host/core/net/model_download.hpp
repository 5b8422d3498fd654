#pragma once

#include "../result.hpp"
#include "http_client.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::net {

// The local file name of a hub URL: the part after the hub's base URL with every
// character other than an ASCII letter, a digit, "." or "-" replaced by "_" (a non-ASCII
// character by one "_"). Nothing for a URL outside the hub or one naming no file.
std::optional<std::string> model_local_name(std::string_view url, std::string_view hub_base_url);

// Where a download is written until it is complete: the local path plus ".part", so
// two files whose names differ only in their extension never share a partial file.
std::filesystem::path model_partial_path(std::filesystem::path const& local_path);

// Decides which byte counts are reported: one event each time the count has grown by
// more than `step` since the last one.
class ProgressThinner {
public:
    static constexpr std::uint64_t default_step = 2'000'000;

    explicit ProgressThinner(std::uint64_t step = default_step)
        : m_step(step)
    {
    }
    bool should_report(std::uint64_t loaded)
    {
        if (loaded - m_last_reported <= m_step)
            return false;
        m_last_reported = loaded;
        return true;
    }

private:
    std::uint64_t m_step;
    std::uint64_t m_last_reported { 0 };
};

// Progress of one download: bytes written so far and the reply's Content-Length (0
// when it gives none; equal to `loaded` in the final report).
using ModelProgress = std::function<void(std::uint64_t loaded, std::uint64_t total)>;

struct ModelFetch {
    std::string url;
    std::filesystem::path models_folder;
    std::string local_name;
    TlsSettings tls;
    ModelProgress progress;
    std::uint64_t max_bytes { 0 };          // a longer file fails the download; 0: no limit
    std::chrono::seconds stall_limit { 0 }; // a download receiving nothing this long fails; 0: none
};

// Answers the local path of the model file, downloading it first unless a non-empty
// copy is already there. The body goes to disk block by block (1,000,000 bytes at a
// time), never whole into memory; a failure leaves the partial file behind.
Result<std::filesystem::path> fetch_model(ModelFetch const& fetch);

// Bytes of the regular files directly inside the folder; 0 when it does not exist.
Result<std::uint64_t> models_folder_size(std::filesystem::path const& folder);

// Deletes the folder and everything in it; nothing happens when it does not exist.
Result<void> clear_models_folder(std::filesystem::path const& folder);

}
