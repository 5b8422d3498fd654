#pragma once

#include "bridge/byte_bridge.hpp"
#include "bridge/command_registry.hpp"
#include "bridge/dispatcher.hpp"
#include "host_context.hpp"
#include "platform.hpp"

#include <memory>
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace velmar::shell {

struct ShellOptions {
    bool automation { false };   // let WebKitWebDriver drive the window
    bool test_dialogs { false }; // native dialogs answered from a test queue
    bool bench { false };        // start-up measurement
    std::string start_path { "/index.html" };
};

// The GTK window with its webview: serves the stored UI, carries bridge messages to the
// dispatcher and host events to the page, and turns close requests into the
// close-requested handshake.
class AppShell final : public Platform {
public:
    AppShell(ShellOptions options, std::string secret);
    ~AppShell() override;

    // Creates the window and loads the web UI. Call after the commands are registered.
    Result<void> open(CommandRegistry const& registry, HostContext& host);
    // Runs the GTK main loop until request_exit; answers the exit code.
    int run();

    void post_to_ui(std::function<void()> work) override;
    void emit_event(std::string const& name, Json const& payload) override;
    void request_exit(int code) override;
    void present_main_window() override;
    void print_page_to_pdf(double width_pt, double height_pt, std::string const& path,
        std::function<void(Result<void>)> done) override;

    WebKitWebView* web_view() const { return m_web_view; }
    GtkWidget* window() const { return m_window; }
    ShellOptions const& options() const { return m_options; }

    // GTK callbacks.
    bool on_delete_event();
    void on_window_destroyed();
    void on_script_message(char const* text, void* reply);
    bool is_app_page_loaded() const;
    void on_byte_request(WebKitURISchemeRequest* request, std::string const& path);
    void dispatch_byte_request(void* pending);

private:
    ShellOptions m_options;
    std::string m_secret;
    HostContext* m_host { nullptr };
    std::unique_ptr<Dispatcher> m_dispatcher;
    std::unique_ptr<ByteBridge> m_byte_bridge;
    GtkWidget* m_window { nullptr };
    WebKitWebView* m_web_view { nullptr };
    int m_exit_code { 0 };
    bool m_loop_running { false };
};

// Test-only: with --test-dialogs, takes the next queued answer for a native dialog (null
// when none is queued) and answers true; otherwise answers false.
bool take_queued_answer(AppShell const& shell, Json& answer);

// "print_dialog": the print dialog for the page, on the given paper edge to edge.
Result<void> register_page_print(CommandRegistry& registry, AppShell& shell);

// Registers the shell services that need the window: native dialogs, the opener, and
// in automation mode the test helpers.
Result<void> register_shell_commands(CommandRegistry& registry, AppShell& shell);

}
