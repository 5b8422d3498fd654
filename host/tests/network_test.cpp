/*
 * Drives the page's network proxy commands (http_request, http_binary, http_upload_file and
 * fetch_url) through a NetworkHarness against two loopback servers that both run serve, one over
 * plain HTTP and one over HTTPS. test_settings trusts the test certificate authority so HTTPS
 * works, and quick_settings scales the limits down so size and time caps are reached quickly. The
 * tests check the exact JSON answers and what reaches the server. They also cover redirect
 * handling and argument checks that fail before any connection. The last ones check per-command
 * reply-size and time limits, and that hung calls of one kind leave room for other commands.
 */
#include "net/http_client.hpp"
#include "support/loopback_server.hpp"
#include "support/network_harness.hpp"
#include "support/temp_dir.hpp"
#include "text/base64.hpp"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace velmar;
using namespace velmar::testing;
using ::testing::HasSubstr;

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

std::string all_bytes()
{
    // All 256 byte values in order, so any lost or altered byte in a binary transfer shows up.
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

// The services the proxy talks to in these tests, one behaviour per path.
void serve(SeenRequest const& request, ServerConnection& connection)
{
    // Dispatches on the exact request target; an unknown target gets an empty 404.
    auto const& target = request.target;
    if (target == "/echo") {
        // Echo answers with the method, each header as "name: value" and the body, so the reply
        // reflects exactly what arrived.
        std::string seen = request.method + "\n";
        for (auto const& [name, value] : request.headers)
            seen += name + ": " + value + "\n";
        seen += "\n" + request.body;
        connection.respond(200, { { "Content-Type", "text/plain" } }, seen);
    } else if (target == "/not-found") {
        connection.respond(404, { { "Content-Type", "text/html" } }, "<h1>nothing here</h1>");
    } else if (target == "/server-error") {
        connection.respond(500, { { "Content-Type", "text/plain; charset=utf-8" } }, "broken");
    } else if (target == "/session") {
        // A 200 carrying a Location header, which the text result reports instead of following.
        connection.respond(200, { { "Location", "https://upload.example/session?id=7" } }, "");
    } else if (target == "/location-not-ascii") {
        // Location holds non-ASCII bytes; the expected answer reports it as null.
        connection.respond(200, { { "Location", "https://example.org/caf\xC3\xA9" } }, "");
    } else if (target == "/content-type-not-ascii") {
        connection.respond(200, { { "Content-Type", "text/plain; name=\xC3\xA9" } }, "x");
    } else if (target == "/no-content-type") {
        connection.respond(200, {}, all_bytes());
    } else if (target == "/bad-utf8") {
        connection.respond(200, {}, "a\xFF"
                                    "b\xE2\x82"
                                    "c\xED\xA0\x80"
                                    "d");
    } else if (target.starts_with("/redirect/")) {
        // substr(10) skips "/redirect/". Each hop lowers the count by one, so /redirect/3 takes
        // three redirects to reach "arrived".
        int left = std::stoi(target.substr(10));
        if (left == 0)
            connection.respond(200, {}, "arrived");
        else
            connection.respond(302, { { "Location", "/redirect/" + std::to_string(left - 1) } }, "");
    } else if (target == "/loop") {
        // Redirects to itself forever, so only the client's redirect cap ends it.
        connection.respond(302, { { "Location", "/loop" } }, "");
    } else if (target == "/see-other") {
        // The 303 and the 307 both point at /echo, so the tests can see which method and body
        // survive each kind of redirect.
        connection.respond(303, { { "Location", "/echo" } }, "");
    } else if (target == "/keep-method") {
        connection.respond(307, { { "Location", "/echo" } }, "");
    } else if (target == "/chunked") {
        // Three chunks with 20 ms pauses between them, so the body arrives across several reads.
        connection.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        for (std::string piece : { "first ", "second ", "third" }) {
            char size[16];
            // Chunk sizes are written in hex, as HTTP chunked coding requires.
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            connection.send(std::string(size) + piece + "\r\n");
            connection.pause(std::chrono::milliseconds(20));
        }
        connection.send("0\r\n\r\n");
    } else if (target == "/cut") {
        // Announces 100 bytes and sends 40, so the client reports 60 bytes remaining.
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n");
        connection.send(std::string(40, 'x'));
    } else if (target == "/slow") {
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n");
        // One byte every 100 ms, about 10 seconds for the whole body, stopping early once a send
        // fails.
        for (int i = 0; i < 100 && connection.send("x"); ++i)
            connection.pause(std::chrono::milliseconds(100));
    } else if (target.starts_with("/bytes/")) {
        // substr(7) skips "/bytes/"; the number is the body length, so /bytes/32000 gives 32,000
        // bytes.
        connection.respond(200, {}, std::string(std::stoul(target.substr(7)), 'b'));
    } else if (target == "/endless") {
        // A hostile reply: chunks until the client gives up (bounded, so a client that
        // never does still ends).
        connection.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        // Each chunk carries 0x4000 = 16,384 bytes; at most 4096 of them cap the reply at
        // 67,108,864 bytes.
        std::string const chunk = "4000\r\n" + std::string(0x4000, 'e') + "\r\n";
        for (int i = 0; i < 4096 && connection.send(chunk); ++i) {
        }
        connection.send("0\r\n\r\n");
    } else if (target == "/announced-huge") {
        // Announces 1,000,000,000,000 bytes, then sends 1000 bytes every 100 ms, at most 600
        // times.
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\nConnection: close\r\n\r\n");
        for (int i = 0; i < 600 && connection.send(std::string(1000, 'h')); ++i)
            connection.pause(std::chrono::milliseconds(100));
    } else if (target == "/hang") {
        // Promises 10 bytes and then sends nothing for five minutes, so only a time limit can end
        // the call.
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n");
        connection.pause(std::chrono::minutes(5));
    } else {
        connection.respond(404, {}, "");
    }
}

net::NetworkSettings test_settings()
{
    auto settings = net::NetworkSettings::defaults();
    // Trusts the test certificate authority, so the HTTPS loopback server's certificate verifies.
    settings.tls.ca_file = TestCertificates::get().ca_file;
    return settings;
}

// The product's limits, a thousand times smaller: times in milliseconds instead of
// seconds, sizes in kB instead of MB. A command without a limit keeps none.
net::NetworkSettings quick_settings()
{
    auto settings = test_settings();
    // Divides the time and size limits of all four command kinds by 1000. The 32,000-byte cap that
    // AReplyUpToTheLimitArrivesWhole checks for http_request comes from this division.
    for (auto* limits : { &settings.request_limits, &settings.binary_limits, &settings.upload_limits, &settings.fetch_limits }) {
        limits->time_limit /= 1000;
        limits->max_reply_bytes /= 1000;
    }
    return settings;
}

Json request_args(std::string method, std::string url, Json headers = Json::array(), Json body = nullptr)
{
    // Builds http_request arguments: headers as an array of [name, value] pairs, and a body that
    // stays null unless one is given.
    return { { "method", std::move(method) }, { "url", std::move(url) }, { "headers", std::move(headers) }, { "body", std::move(body) } };
}

class Proxy : public ::testing::Test {
protected:
    LoopbackServer http { serve };
    LoopbackServer https { serve, LoopbackServer::Transport::Https };
    // Built with test_settings, so both loopback servers are reachable and trusted.
    NetworkHarness bridge { test_settings() };
};

TEST_F(Proxy, TextResultsKeepTheirKeyOrderAndEveryStatus)
{
    struct Case {
        char const* path;
        char const* expected;
    };
    // The expected texts fix the key order as status, body, location, and they keep any status,
    // such as 404, as an ordinary answer. They also pin how invalid UTF-8 in /bad-utf8 is
    // replaced: one U+FFFD per maximal subpart, so the surrogate's three bytes give three.
    // Redirects are followed and chunked pieces are joined.
    Case const cases[] = {
        { "/not-found", R"({"status":404,"body":"<h1>nothing here</h1>","location":null})" },
        { "/session", R"({"status":200,"body":"","location":"https://upload.example/session?id=7"})" },
        { "/location-not-ascii", R"({"status":200,"body":"","location":null})" },
        { "/bad-utf8", "{\"status\":200,\"body\":\"a\xEF\xBF\xBD"
                       "b\xEF\xBF\xBD"
                       "c\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                       "d\",\"location\":null}" },
        { "/redirect/3", R"({"status":200,"body":"arrived","location":null})" },
        { "/chunked", R"({"status":200,"body":"first second third","location":null})" },
    };
    for (auto const& test : cases) {
        // Each case runs over both plain HTTP and HTTPS and expects identical text.
        for (auto const* server : { &http, &https }) {
            auto answer = bridge.call("http_request", request_args("GET", server->base_url() + test.path));
            ASSERT_FALSE(answer.is_error()) << test.path << ": " << answer.error().message;
            EXPECT_EQ(answer.value().dump(), test.expected) << server->base_url() << test.path;
        }
    }
}

TEST_F(Proxy, RequestGoesOutAsGiven)
{
    // A repeated name, an empty value and the original order are all expected to reach the server
    // unchanged.
    Json headers = Json::array({ Json::array({ "X-First", "1" }), Json::array({ "Authorization", "Bearer abc" }),
        Json::array({ "X-Empty", "" }), Json::array({ "X-First", "again" }) });
    // A lowercase method, and a 6-byte body made of four ASCII letters and one two-byte UTF-8
    // character.
    auto answer = bridge.call("http_request", request_args("post", https.base_url() + "/echo", headers, "caff\xC3\xA8"));
    ASSERT_FALSE(answer.is_error()) << answer.error().message;
    auto seen = https.requests().back();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "caff\xC3\xA8");
    EXPECT_EQ(seen.header("User-Agent"), "Velmar (thesis writing app)");
    EXPECT_EQ(seen.header("Content-Length"), "6");
    EXPECT_FALSE(seen.header("Content-Type").has_value()); // no form encoding invented
    // No Expect header either, so the body goes out without waiting for a 100 Continue.
    EXPECT_FALSE(seen.header("Expect").has_value());
    Headers own;
    // Keeps only the caller's headers and drops those the client adds itself.
    for (auto const& header : seen.headers) {
        if (header.first.starts_with("X-") || header.first == "Authorization")
            own.push_back(header);
    }
    EXPECT_EQ(own, (Headers { { "X-First", "1" }, { "Authorization", "Bearer abc" }, { "X-Empty", "" }, { "X-First", "again" } }));
}

TEST_F(Proxy, MethodsAndBodiesAcrossRedirects)
{
    struct Case {
        char const* method;
        char const* path;
        char const* expected_method;
        char const* expected_body;
    };
    // The method is uppercased. A 303 turns POST into a GET with no body, while a 307 keeps both
    // the method and the body.
    Case const cases[] = {
        { "put", "/echo", "PUT", "payload" },
        { "DELETE", "/echo", "DELETE", "payload" },
        { "POST", "/see-other", "GET", "" },
        { "POST", "/keep-method", "POST", "payload" },
    };
    for (auto const& test : cases) {
        auto answer = bridge.call("http_request", request_args(test.method, http.base_url() + test.path, Json::array(), "payload"));
        ASSERT_FALSE(answer.is_error()) << test.method << " " << test.path << ": " << answer.error().message;
        auto seen = http.requests().back();
        EXPECT_EQ(seen.method, test.expected_method) << test.method << " " << test.path;
        EXPECT_EQ(seen.body, test.expected_body) << test.method << " " << test.path;
    }
}

TEST_F(Proxy, BinaryRequestsCarryBytesBothWays)
{
    auto bytes = all_bytes();
    // The body is given as Base64 and must arrive as the same 256 raw bytes.
    Json args = { { "method", "PUT" }, { "url", https.base_url() + "/echo" }, { "headers", Json::array({ Json::array({ "Content-Type", "application/octet-stream" }) }) },
        { "bodyBase64", encode_base64(bytes) } };
    auto echoed = bridge.call("http_binary", args);
    ASSERT_FALSE(echoed.is_error()) << echoed.error().message;
    EXPECT_EQ(https.requests().back().body, bytes);
    // content_type comes from the echo's text/plain reply.
    EXPECT_EQ(echoed.value()["content_type"], "text/plain");

    auto raw = bridge.call("http_binary", { { "method", "GET" }, { "url", http.base_url() + "/no-content-type" }, { "headers", Json::array() }, { "bodyBase64", nullptr } });
    ASSERT_FALSE(raw.is_error()) << raw.error().message;
    // Without a Content-Type, the answer falls back to application/octet-stream; the keys come in
    // the order status, content_type, base64.
    EXPECT_EQ(raw.value().dump(), R"({"status":200,"content_type":"application/octet-stream","base64":")" + encode_base64(bytes) + "\"}");

    auto odd_type = bridge.call("http_binary", { { "method", "GET" }, { "url", http.base_url() + "/content-type-not-ascii" }, { "headers", Json::array() }, { "bodyBase64", nullptr } });
    ASSERT_FALSE(odd_type.is_error());
    // A non-ASCII Content-Type is replaced by the same fallback.
    EXPECT_EQ(odd_type.value()["content_type"], "application/octet-stream");
}

TEST_F(Proxy, FetchUrlAnswersAnyStatusAsBytes)
{
    auto answer = bridge.call("fetch_url", { { "url", https.base_url() + "/server-error" } });
    ASSERT_FALSE(answer.is_error()) << answer.error().message;
    // A 500 is an ordinary answer for fetch_url, not an error, and its result has no status field.
    EXPECT_EQ(answer.value().dump(), R"({"content_type":"text/plain; charset=utf-8","base64":")" + encode_base64("broken") + "\"}");
    auto seen = https.requests().back();
    EXPECT_EQ(seen.method, "GET");
    // fetch_url sends its own User-Agent, which differs from the one http_request sends.
    EXPECT_EQ(seen.header("User-Agent"), "Velmar/0.1 (thesis writing app)");
}

TEST_F(Proxy, UploadStreamsTheFileFromDisk)
{
    TempDir folder;
    std::string content;
    // Decimal counts joined by commas until there are at least 3,000,000 bytes, so the content is
    // not uniform.
    for (int i = 0; content.size() < 3'000'000; ++i)
        content += std::to_string(i) + ",";
    auto path = folder.write("recording.wav", content);
    Json args = { { "method", "put" }, { "url", https.base_url() + "/keep-method" }, { "headers", Json::array({ Json::array({ "Content-Type", "audio/wav" }) }) }, { "path", path } };
    auto answer = bridge.call("http_upload_file", args);
    ASSERT_FALSE(answer.is_error()) << answer.error().message;
    EXPECT_EQ(answer.value()["status"], 200);
    // The 307 redirect made the client send the whole file a second time.
    auto seen = https.requests();
    // Two requests: the first to /keep-method, then the retry that the 307 sent to /echo.
    ASSERT_EQ(seen.size(), 2u);
    for (auto const& request : seen) {
        EXPECT_EQ(request.method, "PUT");
        // Each request carries the full file length and body.
        EXPECT_EQ(request.header("Content-Length"), std::to_string(content.size()));
        EXPECT_TRUE(request.body == content);
    }
}

TEST_F(Proxy, TransportFailuresAreErrorsWithTheClientsText)
{
    struct Case {
        char const* path;
        char const* expected;
    };
    Case const cases[] = {
        { "/redirect/10", "" },
        { "/redirect/11", "Maximum (10) redirects followed" },
        { "/loop", "Maximum (10) redirects followed" },
        { "/cut", "transfer closed with 60 bytes remaining" },
    };
    for (auto const& test : cases) {
        auto answer = bridge.call("http_request", request_args("GET", http.base_url() + test.path));
        if (*test.expected == '\0') {
            EXPECT_FALSE(answer.is_error()) << test.path << ": " << answer.error().message;
        } else {
            ASSERT_TRUE(answer.is_error()) << test.path;
            EXPECT_THAT(answer.error().message, HasSubstr(test.expected)) << test.path;
        }
    }
    // Nothing listens on the port of a server that has gone.
    std::string gone;
    {
        // The server is destroyed at the end of this block, leaving its port with no listener.
        LoopbackServer closed(serve);
        gone = closed.base_url();
    }
    auto refused = bridge.call("http_request", request_args("GET", gone + "/echo"));
    ASSERT_TRUE(refused.is_error());
    // The client's connection-failure text is passed through.
    EXPECT_THAT(refused.error().message, HasSubstr("Failed to connect"));
}

TEST_F(Proxy, TimeLimitCoversTheWholeBody)
{
    // Calls net::perform directly. /slow sends its headers at once but needs about 10 seconds for
    // the body, far past 700 ms, so the limit must cover the body as well.
    net::HttpRequest request;
    request.method = "GET";
    request.url = http.base_url() + "/slow";
    request.time_limit = std::chrono::milliseconds(700);
    auto answer = net::perform(request, {});
    ASSERT_TRUE(answer.is_error());
    EXPECT_THAT(answer.error().message, HasSubstr("timed out"));
}

TEST_F(Proxy, TheSystemRootsDoNotTrustTheTestAuthority)
{
    // Default settings do not include the test certificate authority.
    NetworkHarness production(net::NetworkSettings::defaults());
    auto answer = production.call("http_request", request_args("GET", https.base_url() + "/echo"));
    ASSERT_TRUE(answer.is_error());
    EXPECT_THAT(answer.error().message, HasSubstr("certificate"));
    // The handshake fails before the server records any request.
    EXPECT_TRUE(https.requests().empty());
}

TEST_F(Proxy, BadCallsFailBeforeAnyNetworkActivity)
{
    TempDir folder;
    auto upload = folder.write("a.txt", "a");
    std::string const url = http.base_url() + "/echo";
    std::string const secure_url = https.base_url() + "/echo";
    struct Case {
        char const* command;
        Json args;
        char const* expected;
    };
    // URL checks come first: only lowercase http or https with no leading space passes.
    // http_upload_file refuses the plain-http URL before it looks at the missing path, so its file
    // errors appear only with the HTTPS URL. Methods and header names must be single tokens, and
    // header values may not contain CR LF. Each header must be a pair, and the body must be a
    // string or null. Base64 must be strict: padded, with no line break and no '=' inside.
    Case const cases[] = {
        { "http_request", request_args("GET", "ftp://example.org/x"), "URL non valido" },
        { "http_request", request_args("GET", "HTTPS://example.org/x"), "URL non valido" },
        { "http_request", request_args("GET", " " + url), "URL non valido" },
        { "http_binary", { { "method", "GET" }, { "url", "file:///etc/passwd" }, { "headers", Json::array() }, { "bodyBase64", nullptr } }, "URL non valido" },
        { "fetch_url", { { "url", "javascript:alert(1)" } }, "URL non valido" },
        { "http_upload_file", { { "method", "PUT" }, { "url", url }, { "headers", Json::array() }, { "path", "/no/such/file" } }, "URL non valido" },
        { "http_request", request_args("GE T", url), "invalid HTTP method" },
        { "http_request", request_args("", url), "invalid HTTP method" },
        { "http_request", request_args("GET\r\nX: y", url), "invalid HTTP method" },
        { "http_request", request_args("GET", url, Json::array({ Json::array({ "Bad Name", "v" }) })), "invalid HTTP header name" },
        { "http_request", request_args("GET", url, Json::array({ Json::array({ "", "v" }) })), "invalid HTTP header name" },
        { "http_request", request_args("GET", url, Json::array({ Json::array({ "X-A:", "v" }) })), "invalid HTTP header name" },
        { "http_request", request_args("GET", url, Json::array({ Json::array({ "X-A", "v\r\nInjected: 1" }) })), "invalid HTTP header value for header X-A" },
        { "http_request", request_args("GET", url, Json::array({ Json::array({ "X-A" }) })), "invalid args `headers` for command `http_request`" },
        { "http_request", request_args("GET", url, Json::array(), 5), "invalid args `body` for command `http_request`" },
        { "http_request", { { "url", url }, { "headers", Json::array() } }, "missing required key method" },
        { "http_binary", { { "method", "POST" }, { "url", url }, { "headers", Json::array() }, { "bodyBase64", "abc" } }, "invalid Base64" },
        { "http_binary", { { "method", "POST" }, { "url", url }, { "headers", Json::array() }, { "bodyBase64", "YWJj\n" } }, "invalid Base64" },
        { "http_binary", { { "method", "POST" }, { "url", url }, { "headers", Json::array() }, { "bodyBase64", "YW=j" } }, "invalid Base64" },
        { "http_upload_file", { { "method", "PUT" }, { "url", secure_url }, { "headers", Json::array() }, { "path", folder / "missing.wav" } }, "No such file or directory" },
        { "http_upload_file", { { "method", "PUT" }, { "url", secure_url }, { "headers", Json::array() }, { "path", folder.path().string() } }, "not a regular file" },
        { "http_upload_file", { { "method", "P T" }, { "url", secure_url }, { "headers", Json::array() }, { "path", upload } }, "invalid HTTP method" },
    };
    for (auto const& test : cases) {
        auto answer = bridge.call(test.command, test.args);
        ASSERT_TRUE(answer.is_error()) << test.args.dump();
        EXPECT_THAT(answer.error().message, HasSubstr(test.expected)) << test.args.dump();
    }
    // None of these calls reached either server.
    EXPECT_TRUE(http.requests().empty());
    EXPECT_TRUE(https.requests().empty());
}

// Every proxy command calling `url`, as the page calls it.
struct ProxyCall {
    // Command name as sent to the bridge.
    char const* command;
    // Builds the command's arguments for a URL. upload is a file path and is used only by
    // http_upload_file. The lambdas below capture nothing, so they convert to this function
    // pointer.
    Json (*args)(std::string const& url, std::string const& upload);
};

// The order here matches the limits list in EveryCommandRefusesAReplyOverItsSizeLimit.
ProxyCall const proxy_calls[] = {
    { "http_request", [](std::string const& url, std::string const&) { return request_args("GET", url); } },
    { "http_binary", [](std::string const& url, std::string const&) {
         return Json { { "method", "GET" }, { "url", url }, { "headers", Json::array() }, { "bodyBase64", nullptr } };
     } },
    { "http_upload_file", [](std::string const& url, std::string const& upload) {
         return Json { { "method", "PUT" }, { "url", url }, { "headers", Json::array() }, { "path", upload } };
     } },
    { "fetch_url", [](std::string const& url, std::string const&) { return Json { { "url", url } }; } },
};

// A reply longer than the command's limit, whether it says so up front or not, ends the
// call with a clear error instead of filling the memory.
TEST_F(Proxy, EveryCommandRefusesAReplyOverItsSizeLimit)
{
    NetworkHarness quick(quick_settings());
    TempDir folder;
    auto const upload = folder.write("nota.txt", "nota");
    // Caps after quick_settings, in proxy_calls order: http_request, http_binary,
    // http_upload_file, fetch_url.
    char const* const limits[] = { "32 kB", "256 kB", "32 kB", "64 kB" };
    for (std::size_t i = 0; i < std::size(proxy_calls); ++i) {
        for (char const* path : { "/endless", "/announced-huge" }) {
            auto const& call = proxy_calls[i];
            SCOPED_TRACE(std::string(call.command) + " " + path);
            // The 20-second wait passed to the harness is far beyond the scaled limits, so the
            // command's own refusal must come first.
            auto answer = quick.call(call.command, call.args(https.base_url() + path, upload), std::chrono::seconds(20));
            ASSERT_TRUE(answer.is_error());
            EXPECT_EQ(answer.error().message, std::string("risposta troppo grande (oltre ") + limits[i] + ")");
        }
    }
}

TEST_F(Proxy, AReplyUpToTheLimitArrivesWhole)
{
    NetworkHarness quick(quick_settings());
    auto whole = quick.call("http_request", request_args("GET", http.base_url() + "/bytes/32000"));
    ASSERT_FALSE(whole.is_error()) << whole.error().message;
    EXPECT_EQ(whole.value()["body"], std::string(32000, 'b'));
    // 32,000 bytes arrive whole and 32,001 are refused, so the cap is inclusive and "32 kB" means
    // 32,000 bytes.
    auto over = quick.call("http_request", request_args("GET", http.base_url() + "/bytes/32001"));
    ASSERT_TRUE(over.is_error());
    EXPECT_EQ(over.error().message, "risposta troppo grande (oltre 32 kB)");
}

// A server that answers the headers and then nothing more: every command gives up at
// its time limit.
TEST_F(Proxy, EveryCommandGivesUpOnAServerThatHangs)
{
    NetworkHarness quick(quick_settings());
    TempDir folder;
    auto const upload = folder.write("nota.txt", "nota");
    for (auto const& call : proxy_calls) {
        SCOPED_TRACE(call.command);
        // /hang sends its headers and then stalls, so each command's scaled time limit has to
        // fire.
        auto answer = quick.call(call.command, call.args(https.base_url() + "/hang", upload), std::chrono::seconds(20));
        ASSERT_TRUE(answer.is_error());
        EXPECT_THAT(answer.error().message, HasSubstr("timed out"));
        // The error carries the Timeout code as well as the text.
        EXPECT_EQ(answer.error().code, ErrorCode::Timeout);
    }
}

// More hung downloads than the pool has workers still leave room for other commands,
// and every one of them is answered once the server goes.
TEST_F(Proxy, HungCallsOfOneKindDoNotStarveTheOthers)
{
    constexpr std::size_t hung_calls = 70;
    // One slot per started call; bridge.start fills a slot when its call is answered.
    std::vector<std::optional<Result<Json>>> hung(hung_calls);
    {
        // A separate server, so that destroying it ends the hung calls while http keeps serving.
        LoopbackServer stuck(serve);
        for (auto& answer : hung)
            bridge.start("fetch_url", { { "url", stuck.base_url() + "/hang" } }, answer);
        // Started after all 70 hung calls, this request must still be answered.
        auto other = bridge.call("http_request", request_args("GET", http.base_url() + "/echo"), std::chrono::seconds(20));
        ASSERT_FALSE(other.is_error()) << other.error().message;
        EXPECT_EQ(other.value()["status"], 200);
        // None of the hung calls has finished while their server is still alive.
        for (auto const& answer : hung)
            EXPECT_FALSE(answer.has_value());
    }
    // Once the stuck server is gone, waits up to 60 seconds for every hung call to be answered.
    ASSERT_TRUE(bridge.platform.run_until(
        [&] { return std::all_of(hung.begin(), hung.end(), [](auto const& answer) { return answer.has_value(); }); },
        std::chrono::seconds(60)));
    // Each hung call ends in an error rather than a result.
    for (auto const& answer : hung)
        EXPECT_TRUE(answer->is_error());
}

}
