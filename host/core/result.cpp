/*
 * Turns error codes into the short names the page sees. Also turns a failing system call's errno
 * into an Error whose text names the call, what it worked on and the system's own description; any
 * errno not listed below counts as Io.
 */
#include "result.hpp"

#include <cerrno>
#include <cstring>

namespace velmar {

std::string_view error_code_name(ErrorCode code)
{
    // Internal breaks out to the shared return below, so a value outside the listed cases also
    // answers "internal".
    switch (code) {
    case ErrorCode::Io:
        return "io";
    case ErrorCode::NotFound:
        return "not_found";
    case ErrorCode::Permission:
        return "permission";
    case ErrorCode::InvalidArgs:
        return "invalid_args";
    case ErrorCode::InvalidData:
        return "invalid_data";
    case ErrorCode::Network:
        return "network";
    case ErrorCode::Cancelled:
        return "cancelled";
    case ErrorCode::Timeout:
        return "timeout";
    case ErrorCode::Unsupported:
        return "unsupported";
    case ErrorCode::Internal:
        break;
    }
    return "internal";
}

static ErrorCode code_for_errno(int error_number)
{
    switch (error_number) {
    case ENOENT:
    case ENOTDIR:
        return ErrorCode::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return ErrorCode::Permission;
    case ETIMEDOUT:
        return ErrorCode::Timeout;
    case ECONNREFUSED:
    case ECONNRESET:
    case EHOSTUNREACH:
    case ENETUNREACH:
        return ErrorCode::Network;
    default:
        return ErrorCode::Io;
    }
}

// For call "rename", subject "/a" and ENOENT the text is "rename(/a): " followed by strerror's
// text, with code NotFound.
Error Error::from_syscall(std::string_view call, std::string_view subject, int error_number)
{
    std::string message(call);
    message += '(';
    message += subject;
    message += "): ";
    message += std::strerror(error_number);
    return Error { std::move(message), code_for_errno(error_number) };
}

}
