#include "net/http_client.hpp"
#include "net/signin_listener.hpp"
#include "support/network_harness.hpp"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velmar;
using namespace velmar::testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

std::string const success_message = "Accesso completato: puoi chiudere questa scheda e tornare a Velmar.<br>Signed in: you can close this tab and return to Velmar.";
std::string const cancel_message = "Accesso annullato. Torna a Velmar.<br>Sign-in cancelled. Return to Velmar.";

std::string page_with(std::string const& message)
{
    return "<!doctype html><meta charset=utf-8><title>Velmar</title><body style=\"font:16px system-ui;background:#FDFBF0;color:#1F2937;"
           "display:grid;place-items:center;height:90vh\"><div style=\"text-align:center\"><h1 style=\"font-family:Georgia,serif\">Velmar</h1><p>"
        + message + "</p></div></body>";
}

// The browser's side: a real HTTP request to the loopback redirect address.
net::HttpResponse browse(int port, std::string const& target)
{
    net::HttpRequest request;
    request.method = "GET";
    request.url = "http://127.0.0.1:" + std::to_string(port) + target;
    request.user_agent = "Mozilla/5.0";
    request.time_limit = std::chrono::seconds(30);
    auto response = net::perform(request, {});
    EXPECT_FALSE(response.is_error()) << response.error().message;
    return response.is_error() ? net::HttpResponse {} : std::move(response).value();
}

// Raw bytes to the port; answers everything the listener sent back.
std::string exchange_raw(int port, std::string const& bytes)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return "connection refused";
    }
    if (!bytes.empty())
        (void)!::write(fd, bytes.data(), bytes.size());
    std::string answer;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        answer.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return answer;
}

bool is_listening(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

class SignIn : public ::testing::Test {
protected:
    int listen()
    {
        auto port = bridge.call("oauth_listen", Json::object());
        EXPECT_FALSE(port.is_error()) << port.error().message;
        return port.is_error() ? 0 : port.value().get<int>();
    }
    // Runs the fake event loop until the pending wait has answered.
    Result<Json> finish(std::optional<Result<Json>>& answer)
    {
        if (!bridge.platform.run_until([&] { return answer.has_value(); }, std::chrono::seconds(60)))
            return Error { "no answer" };
        return std::move(*answer);
    }

    NetworkHarness bridge { net::NetworkSettings::defaults() };
};

TEST_F(SignIn, BrowserRedirectsEndTheWaitWithTheQuery)
{
    struct Case {
        char const* target;
        char const* message_kind;
    };
    Case const cases[] = {
        { "/?state=x&code=y", "success" },
        { "/?error=access_denied&state=x", "cancel" },
        { "/callback?state=s&error=e&code=c", "success" },
        { "/?state=%C3%A8&code=4/0Ab-x_y", "success" },
    };
    for (auto const& test : cases) {
        int port = listen();
        std::optional<Result<Json>> answer;
        bridge.start("oauth_wait", { { "timeoutSecs", 600 } }, answer);

        auto icon = browse(port, "/favicon.ico");
        EXPECT_EQ(icon.status, 404);
        EXPECT_EQ(icon.body, "");
        auto redirect = browse(port, test.target);
        EXPECT_EQ(redirect.status, 200);
        EXPECT_EQ(redirect.content_type, "text/html; charset=utf-8");
        EXPECT_EQ(redirect.body, page_with(std::string_view(test.message_kind) == "success" ? success_message : cancel_message));

        auto query = finish(answer);
        ASSERT_FALSE(query.is_error()) << query.error().message;
        EXPECT_EQ(query.value(), std::string(test.target).substr(std::string(test.target).find('?') + 1));
        EXPECT_FALSE(is_listening(port)) << test.target;
    }
}

TEST_F(SignIn, AnswersOnTheWireAreExact)
{
    EXPECT_EQ(net::signin_not_found_answer.size(), 64u);
    auto answer = net::signin_page_answer("code=1");
    auto page = page_with(success_message);
    EXPECT_EQ(answer, "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page);

    int port = listen();
    std::optional<Result<Json>> wait;
    bridge.start("oauth_wait", { { "timeoutSecs", 10 } }, wait);
    EXPECT_EQ(exchange_raw(port, "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), net::signin_not_found_answer);
    EXPECT_EQ(exchange_raw(port, "garbage"), net::signin_not_found_answer);
    EXPECT_EQ(exchange_raw(port, "GET /?code=z HTTP/1.1\r\n\r\n"), net::signin_page_answer("code=z"));
    auto query = finish(wait);
    ASSERT_FALSE(query.is_error());
    EXPECT_EQ(query.value(), "code=z");
}

TEST_F(SignIn, ASilentConnectionIsAnsweredNotFoundAndTheWaitGoesOn)
{
    int port = listen();
    std::optional<Result<Json>> wait;
    bridge.start("oauth_wait", { { "timeoutSecs", 60 } }, wait);
    // Nothing is sent: after the receive time-out the listener answers 404.
    EXPECT_EQ(exchange_raw(port, ""), net::signin_not_found_answer);
    EXPECT_EQ(browse(port, "/?code=after").status, 200);
    auto query = finish(wait);
    ASSERT_FALSE(query.is_error());
    EXPECT_EQ(query.value(), "code=after");
}

TEST_F(SignIn, OnlyTheLatestListenerServesAndEachServesOneWait)
{
    int first = listen();
    int second = listen();
    EXPECT_NE(first, second);
    EXPECT_FALSE(is_listening(first));
    EXPECT_TRUE(is_listening(second));

    std::optional<Result<Json>> wait;
    bridge.start("oauth_wait", { { "timeoutSecs", 30 } }, wait);
    auto again = bridge.call("oauth_wait", { { "timeoutSecs", 30 } });
    ASSERT_TRUE(again.is_error());
    EXPECT_EQ(again.error().message, "nessuna attesa in corso");
    browse(second, "/?code=1");
    ASSERT_FALSE(finish(wait).is_error());

    auto after_use = bridge.call("oauth_wait", { { "timeoutSecs", 30 } });
    ASSERT_TRUE(after_use.is_error());
    EXPECT_EQ(after_use.error().message, "nessuna attesa in corso");
}

TEST_F(SignIn, BadWaitArgumentsLeaveTheListenerInPlace)
{
    auto none = bridge.call("oauth_wait", { { "timeoutSecs", 10 } });
    ASSERT_TRUE(none.is_error());
    EXPECT_EQ(none.error().message, "nessuna attesa in corso");

    int port = listen();
    for (Json bad : { Json(-1), Json(1.5), Json("600"), Json(nullptr) }) {
        auto answer = bridge.call("oauth_wait", { { "timeoutSecs", bad } });
        ASSERT_TRUE(answer.is_error()) << bad.dump();
        EXPECT_THAT(answer.error().message, HasSubstr("invalid args `timeoutSecs` for command `oauth_wait`")) << bad.dump();
    }
    auto missing = bridge.call("oauth_wait", Json::object());
    ASSERT_TRUE(missing.is_error());
    EXPECT_THAT(missing.error().message, HasSubstr("missing required key timeoutSecs"));
    EXPECT_TRUE(is_listening(port));
}

TEST_F(SignIn, NoRedirectBeforeTheDeadlineIsATimeoutAndClosesTheListener)
{
    int port = listen();
    auto answer = bridge.call("oauth_wait", { { "timeoutSecs", 0 } }); // kept at the shortest wait, 10 s
    ASSERT_TRUE(answer.is_error());
    EXPECT_EQ(answer.error().message, "timeout");
    EXPECT_FALSE(is_listening(port));
}

TEST(SignInRules, WaitIsClampedAndQueriesAreFoundInTheRequestTarget)
{
    EXPECT_EQ(net::clamp_signin_wait(0).count(), 10);
    EXPECT_EQ(net::clamp_signin_wait(5).count(), 10);
    EXPECT_EQ(net::clamp_signin_wait(600).count(), 600);
    EXPECT_EQ(net::clamp_signin_wait(3600).count(), 900);
    EXPECT_EQ(net::clamp_signin_wait(UINT64_MAX).count(), 900);

    struct Case {
        std::string request;
        std::string query;
    };
    Case const cases[] = {
        { "GET /?state=x&code=y HTTP/1.1\r\nHost: a\r\n\r\n", "state=x&code=y" },
        { "GET /cb?a=1?b=2 HTTP/1.1", "a=1?b=2" },
        { "  GET\t\t/?code=1", "code=1" },
        { "GET\xC2\xA0/?code=nbsp HTTP/1.1", "code=nbsp" },
        { "GET\xE3\x80\x80/?code=ideographic", "code=ideographic" },
        { "GET /favicon.ico HTTP/1.1", "" },
        { "GET", "" },
        { "", "" },
    };
    for (auto const& test : cases)
        EXPECT_EQ(net::request_query(test.request), test.query) << test.request;
    EXPECT_TRUE(net::is_signin_redirect("state=1&code=2"));
    EXPECT_TRUE(net::is_signin_redirect("error=access_denied"));
    EXPECT_FALSE(net::is_signin_redirect("state=1"));
}

}
