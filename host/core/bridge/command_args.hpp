#pragma once

#include "../json.hpp"
#include "../result.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmar {

using StringPair = std::pair<std::string, std::string>;

// The named arguments of one command call. Every getter names the argument and the
// command in its error, so the page learns exactly which key was wrong.
class CommandArgs {
public:
    CommandArgs(std::string command, Json object)
        : m_command(std::move(command))
        , m_object(std::move(object))
    {
    }

    std::string const& command() const { return m_command; }
    Json const& raw() const { return m_object; }

    Result<std::string> string(std::string_view key) const;
    Result<std::optional<std::string>> optional_string(std::string_view key) const;
    Result<double> number(std::string_view key) const;
    Result<std::vector<std::string>> string_list(std::string_view key) const;
    Result<std::vector<StringPair>> string_pairs(std::string_view key) const;

private:
    Result<Json const*> required(std::string_view key) const;
    Error invalid(std::string_view key, std::string_view expected) const;

    std::string m_command;
    Json m_object;
};

}
