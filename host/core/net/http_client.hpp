#pragma once

#include "../bridge/command_args.hpp"
#include "../result.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::net {

// Which certification authorities a client trusts.
struct TlsSettings {
    // Empty: the system's trusted roots. Tests name a PEM file with their own test CA.
    std::string ca_file;
};

struct HttpRequest {
    std::string method; // checked and upper-case: see check_method
    std::string url;
    std::vector<StringPair> headers; // sent in this order: see check_header
    std::optional<std::string> body;
    std::optional<std::filesystem::path> body_file; // streamed from disk, never read whole
    std::string user_agent;
    std::chrono::milliseconds time_limit { 0 }; // from connecting to the end of the body; 0: none
    // Ends a transfer that receives nothing for this long; 0: no such limit.
    std::chrono::seconds stall_limit { 0 };
    // The largest body accepted; a longer one, or one announced as longer, ends the
    // transfer with reply_too_large(). 0: no limit.
    std::uint64_t max_body_bytes { 0 };
};

struct HttpResponse {
    long status { 0 };
    std::optional<std::string> location;     // raw header text of the final response
    std::optional<std::string> content_type; // raw header text of the final response
    std::string body;                        // empty when a BodySink took the body
};

// Receives the body of the final response piece by piece as it arrives, with the
// response's status and its Content-Length (nullopt when the reply gives none). An
// error stops the transfer and becomes the result of perform().
using BodySink = std::function<Result<void>(long status, std::optional<std::uint64_t> content_length, std::string_view piece)>;

// The error of a reply body past `limit` bytes.
Error reply_too_large(std::uint64_t limit);

// Upper-cases `method` and checks that it is an HTTP method token.
Result<std::string> check_method(std::string_view method);
// A header name must be a token; a value may not hold line breaks or other control
// characters, so no header can smuggle another into the request.
Result<void> check_header(StringPair const& header);

// One request with a fresh client: no connection is shared with any other call.
// Redirects are followed, at most 10 in a row, over http and https only. Every HTTP
// status is a response; only a failure to obtain one is an error.
Result<HttpResponse> perform(HttpRequest const& request, TlsSettings const& tls, BodySink const& sink = nullptr);

}
