#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace velmar::testing {

// One HTTP request as the server received it.
struct SeenRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers; // in the order received
    std::string body;

    // The first header of that name (any letter case).
    std::optional<std::string> header(std::string_view name) const;
};

// The server's side of one connection, handed to the handler.
class ServerConnection {
public:
    virtual ~ServerConnection() = default;
    // Raw bytes; false when the peer is gone or the server is stopping.
    virtual bool send(std::string_view bytes) = 0;
    // A whole answer with Content-Length and "Connection: close".
    bool respond(int status, std::vector<std::pair<std::string, std::string>> const& headers, std::string_view body);
    // Sleeps, but wakes early when the server stops; false then.
    bool pause(std::chrono::milliseconds duration);

    std::atomic<bool> const* stopping { nullptr };
};

using RequestHandler = std::function<void(SeenRequest const&, ServerConnection&)>;

// A test certification authority and a server certificate for 127.0.0.1 it signed,
// made once per test run with the openssl tool.
struct TestCertificates {
    std::string ca_file;
    std::string certificate_file;
    std::string key_file;

    static TestCertificates const& get();
};

// An HTTP/1.1 server on 127.0.0.1 speaking the real protocol (optionally over TLS),
// one request per connection, each connection on its own thread.
class LoopbackServer {
public:
    enum class Transport {
        Http,
        Https,
    };

    explicit LoopbackServer(RequestHandler handler, Transport transport = Transport::Http);
    ~LoopbackServer();
    LoopbackServer(LoopbackServer const&) = delete;
    LoopbackServer& operator=(LoopbackServer const&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT", without a trailing slash.
    std::string base_url() const;
    std::vector<SeenRequest> requests() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_port { 0 };
    Transport m_transport;
};

}
