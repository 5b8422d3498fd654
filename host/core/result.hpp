#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace velmar {

// What kind of failure an Error is, so the page can react without parsing the text.
enum class ErrorCode {
    Io,
    NotFound,
    Permission,
    InvalidArgs,
    InvalidData,
    Network,
    Cancelled,
    Timeout,
    Unsupported,
    Internal,
};

// The name the page sees: "io", "not_found", "permission", "invalid_args", ...
std::string_view error_code_name(ErrorCode code);

// A failure: a code and one human-readable text, either the host's own short texts or
// the text of the failing system call together with the call and what it worked on.
struct Error {
    std::string message;
    ErrorCode code { ErrorCode::Internal };

    // "rename(/a/b.tmp → /a/b): Permission denied". The code follows the errno value.
    static Error from_syscall(std::string_view call, std::string_view subject, int error_number);
};

// Value or Error. Small stand-in for std::expected, which C++20 lacks.
template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value)
        : m_state(std::move(value))
    {
    }
    Result(Error error)
        : m_state(std::move(error))
    {
    }

    bool is_error() const { return std::holds_alternative<Error>(m_state); }
    explicit operator bool() const { return !is_error(); }

    T& value() & { return std::get<T>(m_state); }
    T const& value() const& { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    Error const& error() const { return std::get<Error>(m_state); }
    Error&& release_error() { return std::get<Error>(std::move(m_state)); }

private:
    std::variant<T, Error> m_state;
};

template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error)
        : m_error(std::move(error))
    {
    }

    bool is_error() const { return m_error.has_value(); }
    explicit operator bool() const { return !is_error(); }
    void value() && { }
    Error const& error() const { return *m_error; }
    Error&& release_error() { return std::move(*m_error); }

private:
    std::optional<Error> m_error;
};

}

// Early return on error, SerenityOS style: `auto text = TRY(read_file(path));`
#define TRY(expression)                         \
    ({                                          \
        auto _try_result = (expression);        \
        if (_try_result.is_error())             \
            return _try_result.release_error(); \
        std::move(_try_result).value();         \
    })
