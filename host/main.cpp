// Start-up: collect thesis files from the command line, hand them to a running copy if
// there is one, register the host commands and open the window on the stored web UI.
#include "app/app_commands.hpp"
#include "app/open_files.hpp"
#include "app/single_instance.hpp"
#include "app_config.hpp"
#include "core_commands.hpp"
#include "secret.hpp"
#include "shell/app_shell.hpp"
#include "task_pool.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <gtk/gtk.h>
#include <string_view>
#include <unistd.h>

using namespace velmar;

namespace {

struct CommandLine {
    shell::ShellOptions shell;
    std::vector<std::string> arguments; // without the program path and the host's own flags
};

CommandLine parse_command_line(int argc, char** argv)
{
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--automation")
            line.shell.automation = true;
        else if (argument == "--test-dialogs")
            line.shell.test_dialogs = true;
        else if (argument == "--bench")
            line.shell.bench = true;
        else
            line.arguments.emplace_back(argument);
    }
    return line;
}

std::string current_directory()
{
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

bool asks_for_version(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--version")
            return true;
    }
    return false;
}

int run(int argc, char** argv)
{
    // Answered before the single-instance guard, so it never reaches a running copy.
    if (asks_for_version(argc, argv)) {
        std::printf("%s %s\n", app_config::product_name, app_config::version);
        return 0;
    }
    auto line = parse_command_line(argc, argv);

    HandOver hand_over { { argv[0] }, current_directory() };
    hand_over.arguments.insert(hand_over.arguments.end(), line.arguments.begin(), line.arguments.end());
    auto claim = claim_single_instance(app_config::identifier, hand_over, std::chrono::milliseconds(3000));
    switch (claim.outcome) {
    case InstanceClaim::Outcome::First:
        break;
    case InstanceClaim::Outcome::HandedOver:
        return 0;
    case InstanceClaim::Outcome::NotReached:
        std::fprintf(stderr, "velmar: could not reach the running copy: %s\n", claim.problem->message.c_str());
        return 0;
    case InstanceClaim::Outcome::Unguarded:
        std::fprintf(stderr, "velmar: single-instance guard unavailable: %s\n", claim.problem->message.c_str());
        break;
    }
    std::unique_ptr<InstanceServer> guard = std::move(claim.server);

    gtk_init(&argc, &argv);
    // The installed icon is named after the identifier; without it the window keeps the generic one.
    gtk_window_set_default_icon_name(app_config::identifier);

    TaskPool tasks;
    shell::AppShell app_shell(line.shell, make_bridge_secret());
    HostContext host { app_shell, tasks };
    host.automation = line.shell.automation;
    host.pending_open_files.append(filter_thesis_files(line.arguments));

    CommandRegistry registry;
    if (auto registered = register_core_commands(registry, host); registered.is_error())
        throw std::runtime_error(registered.error().message);
    if (auto registered = shell::register_shell_commands(registry, app_shell); registered.is_error())
        throw std::runtime_error(registered.error().message);

    if (guard) {
        guard->start([&](HandOver hand_over) {
            app_shell.post_to_ui([&host, arguments = std::move(hand_over.arguments)] { handle_second_launch(host, arguments); });
        });
    }

    if (auto opened = app_shell.open(registry, host); opened.is_error())
        throw std::runtime_error(opened.error().message);
    int code = app_shell.run();
    guard.reset();
    // Background waits (a sign-in wait, a download) must not hold the exit up.
    std::fflush(nullptr);
    std::_Exit(code);
}

}

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (std::exception const& error) {
        std::fprintf(stderr, "velmar: %s\n", error.what());
        return 1;
    }
}
