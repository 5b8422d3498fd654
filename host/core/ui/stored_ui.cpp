/*
 * Maps request paths to keys of the UI files compiled into the executable, looks an entry up by
 * exact path and inflates its Brotli data. The key built by stored_ui_key is what find_stored_file
 * compares against StoredFile::path, and decompress relies on the recorded original size.
 */
#include "stored_ui.hpp"

#include "../text/hex.hpp"
#include "app_config.hpp"

#include <algorithm>
#include <brotli/decode.h>

namespace velmar {

char const* const content_security_policy = app_config::content_security_policy;

std::optional<std::string> stored_ui_key(std::string_view request_path)
{
    // Cut before decoding, so an encoded ? or # stays part of the name.
    request_path = request_path.substr(0, request_path.find_first_of("?#"));
    std::string decoded;
    decoded.reserve(request_path.size());
    for (std::size_t i = 0; i < request_path.size(); ++i) {
        char c = request_path[i];
        if (c == '%') {
            // Both hex digits must exist: "/a%2" ends too early and is refused.
            if (i + 2 >= request_path.size())
                return std::nullopt;
            int high = hex_digit_value(request_path[i + 1]);
            int low = hex_digit_value(request_path[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // "%41" gives 4 × 16 + 1 = 65, the letter A.
            char byte = static_cast<char>(high * 16 + low);
            // An encoded separator or NUL would let a name pose as a path.
            if (byte == '/' || byte == '\\' || byte == '\0')
                return std::nullopt;
            decoded.push_back(byte);
            i += 2;
        } else {
            decoded.push_back(c);
        }
    }
    if (decoded.empty() || decoded.front() != '/')
        decoded.insert(decoded.begin(), '/');
    std::size_t start = 0;
    // Checks decoded segments, so "%2e%2e" is refused like ".."; "/a/../b" fails at its second
    // segment.
    while (start < decoded.size()) {
        std::size_t end = decoded.find('/', start + 1);
        auto segment = std::string_view(decoded).substr(start + 1, (end == std::string::npos ? decoded.size() : end) - start - 1);
        if (segment == ".." || segment == ".")
            return std::nullopt;
        if (end == std::string::npos)
            break;
        start = end;
    }
    if (decoded == "/")
        return std::string("/index.html");
    return decoded;
}

std::optional<StoredFile> find_stored_file(std::span<StoredFile const> files, std::string_view key)
{
    auto found = std::find_if(files.begin(), files.end(), [&](StoredFile const& file) { return file.path == key; });
    if (found == files.end())
        return std::nullopt;
    return *found;
}

Result<std::string> decompress(StoredFile const& file)
{
    // Sized to the recorded length; a stream that inflates to any other size counts as damaged.
    std::string output(file.original_size, '\0');
    std::size_t decoded_size = output.size();
    auto status = BrotliDecoderDecompress(file.compressed_size, file.compressed, &decoded_size,
        reinterpret_cast<uint8_t*>(output.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != file.original_size)
        return Error { std::string("stored file is damaged: ") + std::string(file.path) };
    return output;
}

}
