#pragma once

#include <string>

namespace velmar::shell {

struct PageScriptOptions {
    std::string secret;
    bool automation { false };
    bool bench { false }; // the page reports its first paint through selftest_log
};

// The script injected at document start into the app's top frame only. It holds the
// per-start secret in a closure (never as a property the page could read), exposes
// `window.__velmarHost` with invoke/listen, receives host events, and replaces
// alert/confirm with native message boxes.
std::string page_script(PageScriptOptions const& options);

}
