/*
 * Provides typed getters over one command's JSON argument object. Each getter looks the key up,
 * checks the value's JSON type and returns a copy, or an InvalidArgs error naming key and command.
 * That error comes from `required` for a missing key and from `invalid` for a wrong type. Only
 * optional_string treats a missing key or null as absent; the other getters require the key.
 */
#include "command_args.hpp"

namespace velmar {

Error CommandArgs::invalid(std::string_view key, std::string_view expected) const
{
    std::string message = "invalid args `";
    message += key;
    message += "` for command `";
    message += m_command;
    message += "`: expected ";
    message += expected;
    return Error { std::move(message), ErrorCode::InvalidArgs };
}

Result<Json const*> CommandArgs::required(std::string_view key) const
{
    auto it = m_object.find(key);
    if (it == m_object.end()) {
        std::string message = "invalid args `";
        message += key;
        message += "` for command `";
        message += m_command;
        // For a missing "path" in command "read_file" this gives "invalid args `path` for command
        // `read_file`: command read_file missing required key path".
        message += "`: command ";
        message += m_command;
        message += " missing required key ";
        message += key;
        return Error { std::move(message), ErrorCode::InvalidArgs };
    }
    // The pointer points into m_object, so it is valid only while this CommandArgs lives.
    return &*it;
}

Result<std::string> CommandArgs::string(std::string_view key) const
{
    auto value = TRY(required(key));
    if (!value->is_string())
        return invalid(key, "a string");
    return value->get<std::string>();
}

Result<std::optional<std::string>> CommandArgs::optional_string(std::string_view key) const
{
    auto it = m_object.find(key);
    if (it == m_object.end() || it->is_null())
        return std::optional<std::string> {};
    if (!it->is_string())
        return invalid(key, "a string or null");
    return std::optional<std::string> { it->get<std::string>() };
}

Result<double> CommandArgs::number(std::string_view key) const
{
    auto value = TRY(required(key));
    if (!value->is_number())
        return invalid(key, "a number");
    // is_number accepts integer, unsigned and floating values, and get<double> converts each kind,
    // so 3 becomes 3.0.
    return value->get<double>();
}

Result<std::vector<std::string>> CommandArgs::string_list(std::string_view key) const
{
    auto value = TRY(required(key));
    if (!value->is_array())
        return invalid(key, "an array of strings");
    std::vector<std::string> list;
    list.reserve(value->size());
    // One non-string element fails the whole list, so ["a", 1] is an error. An empty array yields
    // an empty list.
    for (auto const& item : *value) {
        if (!item.is_string())
            return invalid(key, "an array of strings");
        list.push_back(item.get<std::string>());
    }
    return list;
}

Result<std::vector<StringPair>> CommandArgs::string_pairs(std::string_view key) const
{
    auto value = TRY(required(key));
    if (!value->is_array())
        return invalid(key, "an array of [string, string] pairs");
    std::vector<StringPair> pairs;
    pairs.reserve(value->size());
    for (auto const& item : *value) {
        // Every item must be an array of exactly two strings: ["a","b","c"] and ["a",1] are both
        // refused.
        if (!item.is_array() || item.size() != 2 || !item[0].is_string() || !item[1].is_string())
            return invalid(key, "an array of [string, string] pairs");
        pairs.emplace_back(item[0].get<std::string>(), item[1].get<std::string>());
    }
    return pairs;
}

}
