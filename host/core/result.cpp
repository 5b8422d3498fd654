#include "result.hpp"

#include <cstring>

namespace velmar {

Error Error::from_errno(int error_number)
{
    return Error { std::strerror(error_number) };
}

Error Error::from_errno(std::string_view what, int error_number)
{
    std::string message(what);
    message += ": ";
    message += std::strerror(error_number);
    return Error { std::move(message) };
}

}
