/*
 * Checks encode_for_page and parse_json against what nlohmann's own dump and parse produce. Valid
 * values must encode to identical text, and invalid UTF-8 must become U+FFFD replacements. Parsing
 * must match, including duplicate keys and key order. Malformed text must come back as a discarded
 * value, and a 5,000,000-byte string must survive a full round trip.
 */
#include "bridge/json_codec.hpp"

#include <gtest/gtest.h>

using namespace velmar;

namespace {

TEST(JsonCodec, WritesWhatNlohmannWritesForValidValues)
{
    // The values cover every JSON kind, the full uint64 range, control characters that need
    // escaping and nested containers, so any escaping difference from dump() shows up.
    Json const values[] = {
        nullptr,
        true,
        false,
        0,
        -17,
        18446744073709551615ull,
        3.25,
        -1e-300,
        "",
        "plain",
        "quote \" backslash \\ slash / tab \t newline \n return \r bell \x07 nul-free \x1f del \x7f",
        "città 中文 😀",
        Json::array(),
        Json::object(),
        Json::parse(R"({"b":[1,{"x":null}],"a":"z","nested":{"deep":[[],[{}]]}})"),
    };
    for (auto const& value : values)
        EXPECT_EQ(encode_for_page(value), value.dump()) << value.dump();
}

TEST(JsonCodec, ReplacesInvalidUtf8WithReplacementCharacter)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    // Each expected output has one U+FFFD per maximal ill-formed subpart. The overlong pair gives
    // two, the surrogate three and the out-of-range sequence four. The truncated sequence at the
    // end gives only one.
    Case const cases[] = {
        { "a\xff"
          "b",
            "\"a\xEF\xBF\xBD"
            "b\"" },
        { "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"" },                                 // overlong slash
        { "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"" },                 // surrogate
        { "\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"" }, // above U+10FFFF
        { "end\xE2\x82", "\"end\xEF\xBF\xBD\"" },                                       // truncated: one maximal subpart
        { "\xE2\x82\xAC", "\"\xE2\x82\xAC\"" },                                         // euro sign stays
    };
    for (auto const& test : cases)
        EXPECT_EQ(encode_for_page(Json(test.input)), test.expected);
}

TEST(JsonCodec, ParsesLikeNlohmann)
{
    // The second text repeats a key and lists keys out of order, so parse_json must resolve
    // duplicates and order exactly as Json::parse does.
    char const* const texts[] = {
        R"({"cmd":"x","args":{"path":"/tmp/a b","n":-3,"big":12345678901234567890,"f":0.5,"list":[true,null,"\u00e8\ud83d\ude00"]}})",
        R"({"dup":1,"dup":2,"order":{"z":1,"a":2}})",
        R"("just a string")",
        "[]",
        " { } ",
    };
    for (char const* text : texts)
        EXPECT_EQ(parse_json(text), Json::parse(text)) << text;
    // The first key is still "z", so parsed objects keep their insertion order instead of sorting
    // keys.
    EXPECT_EQ(parse_json(R"({"z":1,"a":2})").begin().key(), "z");
}

TEST(JsonCodec, RefusesWhatIsNotJson)
{
    for (char const* text : { "", "{", "{\"a\":}", "[1,]", "nul", "{\"a\":1}x", "'single'" })
        EXPECT_TRUE(parse_json(text).is_discarded()) << text;
}

TEST(JsonCodec, LargeStringsSurviveARoundTrip)
{
    std::string big(5'000'000, 'Q');
    // The single differing byte at offset 123 makes any shifted or truncated copy fail the
    // comparison.
    big[123] = '+';
    Json message = { { "args", { { "text", big } } } };
    auto parsed = parse_json(encode_for_page(message));
    EXPECT_EQ(parsed["args"]["text"].get_ref<std::string const&>(), big);
}

}
