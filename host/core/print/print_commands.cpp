/*
 * Registers print_to_pdf. The platform prints into a temporary file on the event-loop thread while
 * a worker polls that file and answers its bytes as Base64. The two sides share only a
 * BackendFailure, so a backend error reported on the event loop ends the worker's wait at its next
 * poll.
 */
#include "print_commands.hpp"

#include "../text/base64.hpp"

#include <cstdio>
#include <memory>
#include <mutex>

namespace velmar::print {

namespace {

// The backend's report, written on the event-loop thread and read by the waiting worker.
class BackendFailure {
public:
    // A successful print never calls this, so an empty value means no failure has been reported
    // yet.
    void set(Error error)
    {
        std::lock_guard lock(m_mutex);
        m_error = std::move(error);
    }

    std::optional<Error> get() const
    {
        std::lock_guard lock(m_mutex);
        return m_error;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<Error> m_error;
};

}

Result<void> register_print_commands(CommandRegistry& registry, HostContext& host, PrintWaitSettings settings)
{
    // host is captured by reference, so it must outlive the registry's handler.
    return registry.add_async("print_to_pdf", [&host, settings](CommandArgs const& args, Reply reply) {
        auto width = read_page_side(args, "widthPt");
        auto height = read_page_side(args, "heightPt");
        if (width.is_error() || height.is_error())
            return reply(width.is_error() ? width.release_error() : height.release_error());

        auto path = print_temporary_path();
        std::error_code ignored;
        // A leftover file at the same path is removed first, so an older complete PDF is not
        // answered for this call.
        std::filesystem::remove(path, ignored);

        // The "unsupported" text is what the page takes as "print with your own writer".
        auto failure = std::make_shared<BackendFailure>();
        host.platform.post_to_ui([&host, failure, width = width.value(), height = height.value(), path] {
            host.platform.print_page_to_pdf(width, height, path.string(), [failure](Result<void> const& printed) {
                if (!printed.is_error())
                    return;
                std::fprintf(stderr, "PrintToPdf: %s\n", printed.error().message.c_str());
                std::fflush(stderr);
                // Code Unsupported and the message prefix mark the backend failure for the page.
                failure->set(Error { "print to PDF unsupported: " + printed.error().message, ErrorCode::Unsupported });
            });
        });
        host.tasks.run([failure, settings, path, reply = std::move(reply)] {
            auto bytes = wait_for_print_file(path, settings, [failure] { return failure->get(); });
            std::error_code ignored;
            // The file is removed after every outcome, success or error.
            std::filesystem::remove(path, ignored);
            if (bytes.is_error())
                reply(bytes.release_error());
            else
                reply(Json(encode_base64(bytes.value())));
        });
    });
}

}

namespace velmar {

Result<void> register_print_commands(CommandRegistry& registry, HostContext& host)
{
    // Uses the default wait settings. The other overload lets the caller pass its own.
    return print::register_print_commands(registry, host, print::PrintWaitSettings {});
}

}
