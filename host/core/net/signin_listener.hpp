#pragma once

#include "../files/file_descriptor.hpp"
#include "../result.hpp"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace velmar::net {

// The one slot of the sign-in loopback listener: at most one listening socket on
// 127.0.0.1, touched only under its mutex.
class SigninListener {
public:
    // Opens a new listener on a free port, closing the one in the slot; answers the port.
    Result<int> listen();
    // Takes the listener out of the slot, so each listener serves exactly one wait.
    Result<FileDescriptor> take();

private:
    std::mutex m_mutex;
    FileDescriptor m_listener;
};

// The wait asked for, kept between 10 and 900 seconds.
std::chrono::seconds clamp_signin_wait(std::uint64_t seconds);

// The query of an HTTP request text: what follows the first "?" in the request target
// (the second piece of the text split at white space); empty without one.
std::string request_query(std::string_view request_text);

// A browser's redirect carries "code=" or "error=" in its query.
bool is_signin_redirect(std::string_view query);

// The complete HTTP answers sent to the browser.
std::string signin_page_answer(std::string_view query);
extern std::string_view const signin_not_found_answer;

// Serves `listener` until a redirect arrives (answering the query as received) or the
// wait ends ("timeout"). Blocks the calling thread; closes the listener in every case.
Result<std::string> wait_for_signin_redirect(FileDescriptor listener, std::chrono::seconds wait);

}
