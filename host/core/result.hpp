#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace velmar {

// A failure is one human-readable text: the host's own short Italian texts, or the
// text of the failing system call as it formats itself.
struct Error {
    std::string message;

    static Error from_errno(int error_number);
    static Error from_errno(std::string_view what, int error_number);
};

// Value or Error. Small stand-in for std::expected, which C++20 lacks.
template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) { }
    Result(Error error) : m_state(std::move(error)) { }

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
    Result(Error error) : m_error(std::move(error)) { }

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
#define TRY(expression)                                  \
    ({                                                   \
        auto _try_result = (expression);                 \
        if (_try_result.is_error())                      \
            return _try_result.release_error();          \
        std::move(_try_result).value();                  \
    })
