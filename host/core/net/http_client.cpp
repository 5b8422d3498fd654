/*
 * Wraps libcurl's easy interface for one-off HTTP requests and validates methods and headers
 * coming from the page. perform() builds a fresh handle on each call and shares a Transfer record
 * with the body, upload-read and seek callbacks. It then turns the outcome into an HttpResponse or
 * an Error. The body either streams into the caller's BodySink or accumulates in the Transfer, and
 * an error recorded by a callback takes precedence over libcurl's own result code. Global libcurl
 * initialisation runs once per process, before the first handle is made.
 */
#include "http_client.hpp"

#include "../files/file_descriptor.hpp"

#include <cerrno>
#include <curl/curl.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>

namespace velmar::net {

static constexpr long maximum_redirects = 10;
static constexpr long receive_buffer_bytes = 512L * 1024;

static bool is_token_char(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    // The punctuation allowed in an HTTP token besides ASCII letters and digits.
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

static bool is_token(std::string_view text)
{
    // An empty name or method is not a token.
    if (text.empty())
        return false;
    for (char c : text) {
        if (!is_token_char(c))
            return false;
    }
    return true;
}

static bool equals_ignoring_case(std::string_view a, std::string_view b)
{
    // Case folding covers ASCII only; non-ASCII bytes must match exactly.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

Result<std::string> check_method(std::string_view method)
{
    // Upper-casing happens before the token check, so "get" becomes "GET". This matters because
    // perform() compares methods against upper-case names such as "POST" and "HEAD".
    std::string upper(method);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    if (!is_token(upper))
        return Error { "invalid HTTP method", ErrorCode::InvalidArgs };
    return upper;
}

Result<void> check_header(StringPair const& header)
{
    auto const& [name, value] = header;
    if (!is_token(name))
        return Error { "invalid HTTP header name", ErrorCode::InvalidArgs };
    for (char c : value) {
        auto byte = static_cast<unsigned char>(c);
        // Tab is allowed; CR, LF, NUL and DEL are not. Bytes 0x80 and above pass, so UTF-8 text in
        // a value is accepted.
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F)
            return Error { "invalid HTTP header value for header " + name, ErrorCode::InvalidArgs };
    }
    return {};
}

namespace {

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// State shared by perform() and its callbacks through libcurl's user pointers. It lives on
// perform()'s stack for the whole transfer, and sink_error keeps the error a callback hit before
// it stopped the transfer.
struct Transfer {
    CURL* handle;
    BodySink const* sink;
    std::uint64_t max_body_bytes;
    std::uint64_t received { 0 };
    std::string body;
    std::optional<Error> sink_error;
    int upload_fd { -1 };
    std::string upload_path;
};

}

Error reply_too_large(std::uint64_t limit)
{
    // Examples: a limit of 2,500,000 gives "2 MB"; 800,000 gives "800 kB"; a limit under 1000
    // gives "0 kB".
    auto const megabytes = limit / 1'000'000;
    std::string const size = megabytes > 0 ? std::to_string(megabytes) + " MB" : std::to_string(limit / 1000) + " kB";
    return Error { "risposta troppo grande (oltre " + size + ")", ErrorCode::InvalidData };
}

static size_t on_body(char* data, size_t size, size_t count, void* opaque)
{
    auto* transfer = static_cast<Transfer*>(opaque);
    std::size_t length = size * count;
    curl_off_t content_length = -1;
    // The Content-Length the reply announces; libcurl reports -1 when none is known.
    curl_easy_getinfo(transfer->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &content_length);
    std::optional<std::uint64_t> total;
    if (content_length >= 0)
        total = static_cast<std::uint64_t>(content_length);
    // Refused as soon as the reply announces or delivers more than the limit, before
    // any of it piles up in memory or on disk.
    transfer->received += length;
    auto const limit = transfer->max_body_bytes;
    // Example with a limit of 1,000,000: an announced length of 5,000,000 stops at the very first
    // piece. With no announced length, a 600,000-byte piece passes, but a following 500,000-byte
    // piece stops the transfer, since the running total of 1,100,000 exceeds the limit.
    if (limit > 0 && (transfer->received > limit || total.value_or(0) > limit)) {
        transfer->sink_error = reply_too_large(limit);
        return 0; // stops the transfer
    }
    // Without a sink, the body is buffered in the Transfer and becomes HttpResponse::body.
    if (!*transfer->sink) {
        transfer->body.append(data, length);
        return length;
    }
    long status = 0;
    // The status is looked up for each piece so the sink can refuse the bodies of error responses.
    curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status);
    auto written = (*transfer->sink)(status, total, std::string_view(data, length));
    if (written.is_error()) {
        transfer->sink_error = written.release_error();
        return 0; // stops the transfer
    }
    return length;
}

static size_t on_upload_read(char* buffer, size_t size, size_t count, void* opaque)
{
    auto* transfer = static_cast<Transfer*>(opaque);
    while (true) {
        // Reads interrupted by a signal are retried. Returning 0 at end of file tells libcurl the
        // upload is done.
        ssize_t got = ::read(transfer->upload_fd, buffer, size * count);
        if (got >= 0)
            return static_cast<size_t>(got);
        if (errno != EINTR) {
            transfer->sink_error = Error::from_syscall("read", transfer->upload_path, errno);
            return CURL_READFUNC_ABORT;
        }
    }
}

// A redirect that keeps the method (307, 308) sends the body again from the start.
static int on_upload_seek(void* opaque, curl_off_t offset, int origin)
{
    auto* transfer = static_cast<Transfer*>(opaque);
    // A failed lseek reports CURL_SEEKFUNC_FAIL, so libcurl cannot rewind and the redirected
    // request fails.
    return ::lseek(transfer->upload_fd, offset, origin) < 0 ? CURL_SEEKFUNC_FAIL : CURL_SEEKFUNC_OK;
}

static std::optional<std::string> last_response_header(CURL* handle, char const* name)
{
    curl_header* header = nullptr;
    // Index 0 takes the first occurrence of the header, and request -1 selects the last request,
    // which is the final response after redirects.
    if (curl_easy_header(handle, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header)
        return std::nullopt;
    return std::string(header->value);
}

static void initialise_curl_once()
{
    static std::once_flag once;
    // curl_global_init must not run concurrently, so call_once limits it to the first call from
    // any thread.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Result<HttpResponse> perform(HttpRequest const& request, TlsSettings const& tls, BodySink const& sink)
{
    initialise_curl_once();

    FileDescriptor upload;
    curl_off_t upload_size = 0;
    // The upload file is opened and checked before any libcurl work. Its fstat size becomes the
    // announced body length, which is why it must be a regular file.
    if (request.body_file) {
        upload = FileDescriptor(::open(request.body_file->c_str(), O_RDONLY | O_CLOEXEC));
        if (!upload.is_open())
            return Error::from_syscall("open", request.body_file->string(), errno);
        struct stat info { };
        if (::fstat(upload.get(), &info) != 0)
            return Error::from_syscall("fstat", request.body_file->string(), errno);
        if (!S_ISREG(info.st_mode))
            return Error { request.body_file->string() + ": not a regular file", ErrorCode::InvalidArgs };
        upload_size = info.st_size;
    }

    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle)
        return Error { "HTTP client could not be created" };
    CURL* curl = handle.get();
    // upload outlives the transfer, so the descriptor copied here stays valid; it is -1 when no
    // file is sent.
    Transfer transfer { curl, &sink, request.max_body_bytes, 0, {}, {}, upload.get(), request.body_file ? request.body_file->string() : std::string() };
    // On failure libcurl writes its detailed message here, and it is preferred over
    // curl_easy_strerror below.
    char error_text[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Keeps libcurl from using signals for timeouts, which matters when perform() runs off the
    // main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    // Restricting both the first URL and redirect targets to http and https keeps every other
    // scheme out.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, maximum_redirects);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, request.user_agent.c_str());
    // A time limit of 0 leaves libcurl's overall timeout disabled.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.time_limit.count()));
    if (request.stall_limit.count() > 0) {
        // Fewer than 1 byte per second for stall_limit seconds, meaning nothing received for that
        // long, aborts the transfer.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stall_limit.count()));
    }
    // The connection is closed after the transfer, so nothing is pooled between calls.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, receive_buffer_bytes);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    if (!tls.ca_file.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, tls.ca_file.c_str());

    // The method and body. POST semantics carry a body; other methods with a body are
    // POST requests under their own name.
    std::string const& method = request.method;
    bool has_body = request.body.has_value() || request.body_file.has_value();
    // Examples: a DELETE with a body is sent as a POST renamed to DELETE. A PUT without a body
    // still posts an empty body. A HEAD never sends one, even if one is given.
    bool send_body = has_body || method == "POST" || method == "PUT" || method == "PATCH";
    if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        send_body = false;
    } else if (method == "GET" && !has_body) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (send_body) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        if (request.body_file) {
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, on_upload_read);
            curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
            curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, on_upload_seek);
            curl_easy_setopt(curl, CURLOPT_SEEKDATA, &transfer);
            // The length is announced up front, so the body is not sent chunked.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, upload_size);
        } else {
            // The client reads the body from the request itself, which outlives the transfer.
            std::string_view body = request.body ? std::string_view(*request.body) : std::string_view("");
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        }
        // CUSTOMREQUEST only renames the method on the wire; the body is still handled as a POST.
        if (method != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    } else {
        // Methods without a body, such as DELETE or OPTIONS, get libcurl's default handling under
        // their own name.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    // Headers in the given order. "Name;" is how the client sends an empty value; an
    // empty "Name:" would remove the header instead.
    curl_slist* raw_headers = nullptr;
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    auto append = [&](std::string const& line) -> bool {
        curl_slist* grown = curl_slist_append(raw_headers, line.c_str());
        if (!grown)
            return false;
        raw_headers = grown;
        (void)headers.release(); // the old head is now inside the grown list
        headers.reset(raw_headers);
        return true;
    };
    bool has_content_type = false;
    bool has_expect = false;
    for (auto const& [name, value] : request.headers) {
        // Names are matched case-insensitively, so a caller's "content-type" also suppresses the
        // default below.
        has_content_type |= equals_ignoring_case(name, "Content-Type");
        has_expect |= equals_ignoring_case(name, "Expect");
        std::string line = name;
        line += value.empty() ? ";" : ": "; // "Name;" sends an empty value
        line += value;
        if (!append(line))
            return Error { "out of memory" };
    }
    // The body is sent as given: no form content type, no 100-continue round trip.
    if (send_body && !has_content_type && !append("Content-Type:"))
        return Error { "out of memory" };
    if (!has_expect && !append("Expect:"))
        return Error { "out of memory" };
    // The list stays owned by headers and must outlive curl_easy_perform, which reads it during
    // the transfer.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, raw_headers);

    CURLcode code = curl_easy_perform(curl);
    // A callback's error is checked first, because in that case libcurl reports only a generic
    // write or read abort.
    if (transfer.sink_error)
        return std::move(*transfer.sink_error);
    if (code != CURLE_OK)
        return Error { error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(code)),
            code == CURLE_OPERATION_TIMEDOUT ? ErrorCode::Timeout : ErrorCode::Network };

    HttpResponse response;
    // This is the status of the final response after redirects. Any status, even 500, is a
    // successful result here.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    response.location = last_response_header(curl, "Location");
    response.content_type = last_response_header(curl, "Content-Type");
    response.body = std::move(transfer.body);
    return response;
}

}
