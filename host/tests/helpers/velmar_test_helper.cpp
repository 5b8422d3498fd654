// A small program the host tests run as a separate process: under strace, or under a
// private session bus with a Secret Service.
//
//   velmar_test_helper call COMMAND ARGS_JSON   one command through the real bridge;
//                                                prints {"ok": value} or {"error": text}
//   velmar_test_helper forget-secret-key        removes the settings key from the
//                                                Secret Service
//   velmar_test_helper instance ARG...          the single-instance step of start-up;
//                                                prints "first" and then the arguments
//                                                of each hand-over as a JSON array until
//                                                killed, or "handed-over", or
//                                                "not-reached: TEXT" / "unguarded: TEXT"

#include "app/single_instance.hpp"
#include "support/bridge_harness.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libsecret/secret.h>
#include <string>
#include <thread>
#include <unistd.h>

using namespace velmar;

static void say(std::string const& line)
{
    // One unbuffered write per answer, so each answer is one whole line.
    std::string text = line + "\n";
    ssize_t ignored = ::write(STDOUT_FILENO, text.data(), text.size());
    (void)ignored;
}

static int call(char const* command, char const* arguments)
{
    testing::BridgeHarness bridge;
    auto parsed = Json::parse(arguments, nullptr, false);
    if (parsed.is_discarded()) {
        say(Json { { "error", "helper: arguments are not JSON" } }.dump());
        return 2;
    }
    auto answer = bridge.call(command, parsed);
    if (answer.is_error())
        say(Json { { "error", answer.error().message } }.dump());
    else
        say(Json { { "ok", answer.value() } }.dump());
    return 0;
}

static int forget_secret_key()
{
    // Same schema name and attribute as the host's settings key.
    static SecretSchema const schema = {
        "app.velmar.desktop.SettingsKey",
        SECRET_SCHEMA_NONE,
        { { "purpose", SECRET_SCHEMA_ATTRIBUTE_STRING }, { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING } },
    };
    GError* error = nullptr;
    gboolean removed = secret_password_clear_sync(&schema, nullptr, &error, "purpose", "settings-key", nullptr);
    if (error) {
        say(Json { { "error", error->message } }.dump());
        g_error_free(error);
        return 1;
    }
    say(Json { { "ok", static_cast<bool>(removed) } }.dump());
    return 0;
}

static int claim_instance(int argc, char** argv)
{
    char folder[4096];
    HandOver hand_over { { argv[0] }, ::getcwd(folder, sizeof folder) ? folder : "" };
    for (int i = 2; i < argc; ++i)
        hand_over.arguments.emplace_back(argv[i]);
    auto claim = claim_single_instance("app.velmar.desktop", hand_over, std::chrono::milliseconds(3000));
    switch (claim.outcome) {
    case InstanceClaim::Outcome::HandedOver:
        say("handed-over");
        return 0;
    case InstanceClaim::Outcome::NotReached:
        say("not-reached: " + claim.problem->message);
        return 0;
    case InstanceClaim::Outcome::Unguarded:
        say("unguarded: " + claim.problem->message);
        return 0;
    case InstanceClaim::Outcome::First:
        break;
    }
    claim.server->start([](HandOver received) { say(Json(received.arguments).dump()); });
    say("first");
    while (true)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "instance") == 0)
        return claim_instance(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "call") == 0)
        return call(argv[2], argv[3]);
    if (argc == 2 && std::strcmp(argv[1], "forget-secret-key") == 0)
        return forget_secret_key();
    std::fprintf(stderr, "usage: velmar_test_helper call CMD JSON | forget-secret-key | instance ARG...\n");
    return 2;
}
