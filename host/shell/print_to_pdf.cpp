#include "print_to_pdf.hpp"

namespace velmar::shell {

void print_web_view_to_pdf(WebKitWebView*, double, double, std::string const&, std::function<void(Result<void>)> done)
{
    // FIXME: Print through WebKitPrintOperation to the "Print to File" backend.
    done(Error { "unsupported" });
}

}
