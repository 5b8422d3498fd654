/*
 * Tests the UTF-8 checker and repair function, the page JSON encoder's handling of bad text, and
 * the strict Base64 codec. Each test is a table of cases run in a loop, with the case's name or
 * text streamed into the failure message. The first test ties the three UTF-8 paths together:
 * repair output, encoder output and checker verdict must agree on every input. The Base64 tests
 * pin down that only padded standard-alphabet text decodes, and that errors name the first bad
 * offset.
 */
#include "bridge/json_codec.hpp"
#include "support/bytes.hpp"
#include "text/base64.hpp"
#include "text/utf8.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>

using namespace velmar;
using namespace velmar::testing;
using ::testing::HasSubstr;

namespace {

// Every maximal subpart of an ill-formed sequence is one U+FFFD, the same in the repair
// function, in the bridge's JSON encoder and in the checker.
TEST(Utf8, EachMaximalSubpartBecomesOneReplacementEverywhere)
{
    struct Case {
        char const* name;
        std::string input;
        std::string expected;
    };
    // r is the three-byte encoding of U+FFFD, built once so that expected strings can count
    // replacements.
    std::string const r = "\xEF\xBF\xBD";
    Case const cases[] = {
        { "ASCII", "thesis", "thesis" },
        { "two, three and four bytes", "\xC3\xA8\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA8\xE2\x82\xAC\xF0\x9F\x98\x80" },
        { "largest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF" },
        { "NUL", std::string("a\0b", 3), std::string("a\0b", 3) },
        { "lone continuation", "a\x80"
                               "b",
            "a" + r + "b" },
        { "two continuations", "\x80\xBF", r + r },
        { "cut 3-byte sequence before ASCII", "a\xE2\x82"
                                              "b",
            "a" + r + "b" },
        { "cut 3-byte sequence at the end", "end\xE2\x82", "end" + r },
        { "cut 4-byte sequence at the end", "\xF0\x9F\x98", r },
        { "cut 4-byte sequence before a lead", "\xF0\x9F\x98\xC3\xA8", r + "\xC3\xA8" },
        { "F0 then a byte below 90", "\xF0\x80\x80", r + r + r },
        { "overlong 2-byte", "\xC0\xAF", r + r },
        { "overlong 3-byte", "\xE0\x80\xAF", r + r + r },
        { "surrogate", "\xED\xA0\x80", r + r + r },
        { "above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r },
        { "F5 and above never start a sequence", "\xF5\x80\xFF", r + r + r },
        { "lead followed by a lead", "\xE2\xE2\x82\xAC", r + "\xE2\x82\xAC" },
        { "long ASCII run, then a cut sequence", "0123456789abcdef\xE2\x82", "0123456789abcdef" + r },
    };
    for (auto const& test : cases) {
        EXPECT_EQ(to_valid_utf8(test.input), test.expected) << test.name;
        // The encoder must repair bad text the same way, so encoding the raw input must equal
        // encoding the already repaired string.
        EXPECT_EQ(encode_for_page(Json(test.input)), encode_for_page(Json(test.expected))) << test.name;
        // The checker passes exactly when repair leaves the input unchanged; in the NUL case both
        // hold, so an embedded zero byte counts as well-formed.
        EXPECT_EQ(!check_utf8(test.input).is_error(), test.input == test.expected) << test.name;
    }
}

TEST(Base64, DecodesOnlyStrictPaddedStandardText)
{
    struct Case {
        char const* text;
        // nullopt marks text that must be rejected.
        std::optional<std::string> bytes;
    };
    Case const cases[] = {
        { "", "" },
        { "TWFu", "Man" },
        { "TWE=", "Ma" },
        { "TQ==", "M" },
        { "+/+/", "\xfb\xff\xbf" },
        { "TQ", std::nullopt },       // padding missing
        { "TQ=", std::nullopt },      // padding short
        { "T===", std::nullopt },     // too much padding
        { "TR==", std::nullopt },     // stray bits in the last character
        { "TQ==TQ==", std::nullopt }, // padding in the middle
        { "TQ==\n", std::nullopt },   // whitespace
        { " TWFu", std::nullopt },
        { "TW-_", std::nullopt }, // URL-safe alphabet
        { "@@@@", std::nullopt },
        { "TWF\xc3\xa9", std::nullopt },
    };
    for (auto const& test : cases) {
        auto decoded = decode_base64(test.text);
        if (test.bytes) {
            // ASSERT stops this test at the first wrong result and prints the decoder's own
            // message.
            ASSERT_FALSE(decoded.is_error()) << test.text << ": " << decoded.error().message;
            EXPECT_EQ(decoded.value(), *test.bytes) << test.text;
        } else {
            ASSERT_TRUE(decoded.is_error()) << test.text;
            // Only a substring is checked because the full message also carries an offset, which
            // the last test pins down.
            EXPECT_THAT(decoded.error().message, HasSubstr("invalid Base64")) << test.text;
        }
    }
    // Round trip: encoding all_byte_values and then decoding must give the same bytes back.
    EXPECT_EQ(decode_base64(encode_base64(all_byte_values())).value(), all_byte_values());
}

TEST(Utf8, AcceptsWellFormedTextAndNamesTheFirstBadByte)
{
    struct Case {
        std::string text;
        // bad_at is the offset the error must name; nullopt means the text is well-formed.
        std::optional<std::size_t> bad_at;
    };
    Case const cases[] = {
        { "", std::nullopt },
        { "Capitolo primo: perché? Ελληνικά 中文 🎓", std::nullopt },
        { "\xf4\x8f\xbf\xbf", std::nullopt }, // U+10FFFF
        { "\xef\xbb\xbf{}", std::nullopt },   // byte order mark
        { "abc\xff", 3 },
        { "\x80", 0 },
        { "\xc0\xaf", 0 },                  // overlong "/"
        { "\xe0\x80\xaf", 0 },              // overlong
        { "\xed\xa0\x80", 0 },              // surrogate
        { "\xf4\x90\x80\x80", 0 },          // above U+10FFFF
        { "0123456789abcdef\xe2\x82", 16 }, // cut off after a long ASCII run
        { std::string("a\0b", 3), std::nullopt },
    };
    for (auto const& test : cases) {
        auto checked = check_utf8(test.text);
        if (!test.bad_at) {
            EXPECT_FALSE(checked.is_error()) << test.text;
        } else {
            ASSERT_TRUE(checked.is_error()) << test.text;
            // The offset names where the bad sequence starts, not where it ends: in the cut-off
            // case the sixteen ASCII characters occupy offsets 0 to 15, so the lead byte at 16 is
            // reported.
            EXPECT_EQ(checked.error().message, "invalid UTF-8 at byte " + std::to_string(*test.bad_at));
        }
    }
}

TEST(Encoding, Utf8RepairReplacesEachMaximalBadSequence)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    std::string const r = "\xEF\xBF\xBD";
    Case const cases[] = {
        { "plain", "plain" },
        { "\xC3\xA8\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA8\xE2\x82\xAC\xF0\x9F\x98\x80" },
        { "a\x80"
          "b",
            "a" + r + "b" },
        { "\xE2\x82", r }, // truncated sequence: one replacement
        { "\xE2\x82"
          "A",
            r + "A" },
        { "\xC0\xAF", r + r },                 // overlong
        { "\xED\xA0\x80", r + r + r },         // surrogate
        { "\xF4\x90\x80\x80", r + r + r + r }, // above U+10FFFF
        { "\xF0\x9F\x98", r },
        { std::string("\0", 1), std::string("\0", 1) },
    };
    // Repair only, overlapping the first test; a cut sequence followed by ASCII gives one
    // replacement and keeps the ASCII byte.
    for (auto const& test : cases)
        EXPECT_EQ(to_valid_utf8(test.input), test.expected) << test.input;
}

TEST(Encoding, Base64IsStrictAndPadded)
{
    EXPECT_EQ(encode_base64(""), "");
    EXPECT_EQ(encode_base64("ab"), "YWI=");
    EXPECT_EQ(decode_base64("YWI=").value(), "ab");
    EXPECT_EQ(decode_base64("").value(), "");
    // Each string breaks one rule: missing padding, a space, a trailing newline, excess padding,
    // the URL-safe alphabet, and text after the padding.
    for (char const* bad : { "YWI", "YW I=", "YWI=\n", "Y===", "YWJj-_==", "YWI=YWI=" })
        EXPECT_TRUE(decode_base64(bad).is_error()) << bad;
}

TEST(Base64, MalformedTextFailsWithOneErrorThatNamesTheOffset)
{
    struct Case {
        char const* text;
        std::size_t offset;
    };
    Case const cases[] = {
        { "TQ", 2 },        // padding missing
        { "TWFuTQ=", 7 },   // padding short
        { "TWFu TWE=", 4 }, // whitespace
        { "TWFu@@@@", 4 },  // outside the alphabet
        { "TWFuTW-_", 6 },  // URL-safe alphabet
        { "TQ==TQ==", 4 },  // text after the padding
    };
    for (auto const& test : cases) {
        auto decoded = decode_base64(test.text);
        ASSERT_TRUE(decoded.is_error()) << test.text;
        // The offset is where decoding went wrong: 2 for "TQ" is the end of the text where padding
        // was due, 4 for "TWFu TWE=" is the space, and 6 for "TWFuTW-_" is the dash after six
        // valid characters.
        EXPECT_EQ(decoded.error().message, "invalid Base64 text at offset " + std::to_string(test.offset)) << test.text;
        EXPECT_EQ(decoded.error().code, ErrorCode::InvalidData) << test.text;
    }
}

}
