/*
 * Converts JSON between text and the Json type for the bridge. parse_json runs a per-thread
 * simdjson parser and converts its DOM tree recursively into Json. It tries nlohmann's parser,
 * with exceptions off, only when simdjson fails. Encoding walks the Json tree by hand so every
 * string and key goes through write_string, while numbers, booleans and null use dump.
 */
#include "json_codec.hpp"

#include "../text/utf8.hpp"

#include <simdjson.h>

namespace velmar {

namespace {

Json from_simdjson(simdjson::dom::element element)
{
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::OBJECT: {
        Json object = Json::object();
        for (auto field : simdjson::dom::object(element))
            object[std::string(field.key)] = from_simdjson(field.value);
        return object;
    }
    case Type::ARRAY: {
        Json array = Json::array();
        for (auto item : simdjson::dom::array(element))
            array.push_back(from_simdjson(item));
        return array;
    }
    case Type::STRING:
        return Json(std::string(std::string_view(element)));
    case Type::INT64:
        return Json(int64_t(element));
    case Type::UINT64:
        // Unsigned values above the int64 range keep their exact value.
        return Json(uint64_t(element));
    case Type::DOUBLE:
        return Json(double(element));
    case Type::BOOL:
        return Json(bool(element));
    case Type::NULL_VALUE:
        return Json(nullptr);
    }
    // Reached only for a type outside the listed cases; such a value becomes null.
    return Json(nullptr);
}

void write_string(std::string& out, std::string const& text)
{
    static constexpr char hex[] = "0123456789abcdef";
    auto const* bytes = reinterpret_cast<unsigned char const*>(text.data());
    std::size_t size = text.size();
    out.push_back('"');
    std::size_t i = 0;
    while (i < size) {
        std::size_t run = i;
        // A run of plain printable ASCII is copied in one append. The run stops at a control byte,
        // a non-ASCII byte, a quote or a backslash.
        while (run < size && bytes[run] >= 0x20 && bytes[run] < 0x80 && bytes[run] != '"' && bytes[run] != '\\')
            ++run;
        out.append(text, i, run - i);
        i = run;
        if (i == size)
            break;
        unsigned char c = bytes[i];
        if (c >= 0x80) {
            // The step's length is added whether or not the sequence was valid, so one U+FFFD
            // replaces all the bytes the step spans.
            auto const step = next_utf8_step(text, i);
            if (step.valid)
                out.append(text, i, step.length);
            else
                out.append("\xEF\xBF\xBD");
            i += step.length;
            continue;
        }
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\b': out.append("\\b"); break;
        case '\f': out.append("\\f"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            out.append("\\u00");
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0xF]);
        }
        ++i;
    }
    out.push_back('"');
}

void write_value(std::string& out, Json const& value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        out.push_back('{');
        bool first = true;
        for (auto const& [key, item] : value.items()) {
            if (!first)
                out.push_back(',');
            first = false;
            write_string(out, key);
            out.push_back(':');
            write_value(out, item);
        }
        out.push_back('}');
        break;
    }
    case Json::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (auto const& item : value) {
            if (!first)
                out.push_back(',');
            first = false;
            write_value(out, item);
        }
        out.push_back(']');
        break;
    }
    case Json::value_t::string:
        write_string(out, value.get_ref<std::string const&>());
        break;
    default:
        out += value.dump();
    }
}

}

Json parse_json(std::string_view text)
{
    // One parser per thread lets worker threads parse at the same time and reuses each parser's
    // buffers across calls.
    thread_local simdjson::dom::parser parser;
    // simdjson reads past the end of its input, so the text is copied into a padded buffer.
    simdjson::padded_string padded(text);
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) == simdjson::SUCCESS)
        return from_simdjson(root);
    // The false argument disables exceptions, so invalid text comes back as `discarded`.
    return Json::parse(text, nullptr, false);
}

std::string encode_for_page(Json const& value)
{
    std::string out;
    // Reserving the size plus 2 quotes is exact for an ASCII string that needs no escapes.
    if (value.is_string())
        out.reserve(value.get_ref<std::string const&>().size() + 2);
    write_value(out, value);
    return out;
}

std::string encode_error_for_page(Error const& error)
{
    Json answer = Json::object();
    answer["code"] = std::string(error_code_name(error.code));
    answer["message"] = error.message;
    return encode_for_page(answer);
}

}
