// A small program the host tests run as a separate process: under strace, under a
// private session bus with a Secret Service, or to be killed in the middle of writes.
//
//   velmar_test_helper call COMMAND ARGS_JSON   one command through the real bridge;
//                                                prints {"ok": value} or {"error": text}
//   velmar_test_helper write-loop PATH SIZE     rewrites PATH atomically forever with
//                                                ever newer generations
//   velmar_test_helper forget-secret-key        removes the settings key from the
//                                                Secret Service

#include "files/atomic_write.hpp"
#include "files/file_system.hpp"
#include "generation_content.hpp"
#include "support/bridge_harness.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libsecret/secret.h>
#include <string>
#include <unistd.h>

using namespace velmar;

static void say(std::string const& line)
{
    // Unbuffered, so everything said before a SIGKILL reaches the reader.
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

static int write_loop(std::string const& path, std::size_t size)
{
    std::uint64_t generation = 0;
    if (auto current = read_file_if_exists(path); !current.is_error() && current.value()) {
        if (auto found = testing::generation_of(*current.value()))
            generation = *found;
    }
    for (;;) {
        ++generation;
        auto content = testing::generation_content(generation, size);
        say("begin " + std::to_string(generation));
        auto started = std::chrono::steady_clock::now();
        if (auto written = write_atomically(path, content); written.is_error()) {
            say("failed " + written.error().message);
            return 1;
        }
        auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
        say("done " + std::to_string(generation) + " " + std::to_string(micros));
    }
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

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "call") == 0)
        return call(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "write-loop") == 0)
        return write_loop(argv[2], std::strtoull(argv[3], nullptr, 10));
    if (argc == 2 && std::strcmp(argv[1], "forget-secret-key") == 0)
        return forget_secret_key();
    std::fprintf(stderr, "usage: velmar_test_helper call CMD JSON | write-loop PATH SIZE | forget-secret-key\n");
    return 2;
}
