/*
 * Pins the exact bytes that append_json_string and append_json_int add to a buffer. Tables give
 * the expected text for chosen inputs, one test reads the output back with simdjson, and the
 * long-text tests compare it with a simple escaper kept here as the reference. That reference has
 * to stay simple and independent of the code under test, or both could go wrong in the same way.
 */
#include "text/json_write.h"

#include <simdjson.h>

#include <gtest/gtest.h>

#include <limits>

namespace velmora {
namespace {

std::string written(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

// The input is a std::string, not a C string, so that a case can hold a NUL byte.
struct StringCase {
    const char* name;
    std::string input;
    std::string expected;
};

class JsonStringTest : public ::testing::TestWithParam<StringCase> {};

TEST_P(JsonStringTest, EscapesOnlyWhatJsonRequires) {
    EXPECT_EQ(written(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Strings, JsonStringTest,
    ::testing::Values(
        StringCase{"Empty", "", R"("")"}, StringCase{"Plain", "Screen 6.1in", R"("Screen 6.1in")"},
        StringCase{"Quote", R"(say "hi")", R"("say \"hi\"")"},
        StringCase{"Backslash", R"(a\b)", R"("a\\b")"},
        StringCase{"SlashNotEscaped", "a/b", R"("a/b")"},
        StringCase{"ShortEscapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
        StringCase{"OtherControlsAsHex", std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
        StringCase{"DeleteAsItStands", "\x7f", "\"\x7f\""},
        StringCase{"NonAsciiAsUtf8", "\u00C9cran \U0001F50B", "\"\u00C9cran \U0001F50B\""},
        StringCase{"LineSeparatorAsUtf8", "\u2028", "\"\u2028\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every ASCII character, alone and between others, reads back as itself.
TEST(JsonString, EveryAsciiCharacterReadsBack) {
    simdjson::dom::parser parser;
    for (int c = 0; c < 0x80; ++c) {
        // Adding a char keeps c == 0 as a real byte, so the text is three bytes long for every c.
        const std::string text = std::string("x") + static_cast<char>(c) + "y";
        const std::string json = written(text);
        std::string_view back;
        // Stops at the first failure, since back holds nothing to compare unless the parse
        // succeeded.
        ASSERT_EQ(parser.parse(json).get_string().get(back), simdjson::SUCCESS) << json;
        EXPECT_EQ(back, text) << "character " << c;
    }
}

// The writer as it was, byte by byte: the bytes written stay these.
std::string written_byte_by_byte(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char byte : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the c < 0x20
        // test below and index hex out of range.
        const auto c = static_cast<unsigned char>(byte);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

// Long texts go sixteen bytes at a time: each character that is escaped, at every offset of a
// text longer than two blocks, next to another one and at the end, comes out as it did.
TEST(JsonString, LongTextsAsWrittenByteByByte) {
    // The NUL is built by count because the literal "\0" would make an empty string.
    const std::vector<std::string> specials{
        "\"",   "\\",   "\n",       std::string(1, '\0'), "\x1f",
        "\"\\", "\t\"", "\u00E9\"", "\U0001F50B\x01"};
    // This is 49 bytes: three blocks of sixteen and one over. The euro sign takes bytes 36 to 38,
    // so offsets 37 and 38 split it and the halves must still be copied unchanged.
    const std::string plain = "0123456789abcdefghijklmnopqrstuvwxyz\u20AC0123456789";
    for (const std::string& special : specials)
        for (std::size_t offset = 0; offset <= plain.size(); ++offset) {
            const std::string text = plain.substr(0, offset) + special + plain.substr(offset);
            EXPECT_EQ(written(text), written_byte_by_byte(text)) << offset;
            EXPECT_EQ(written(text + special), written_byte_by_byte(text + special)) << offset;
        }
    const std::string all_escaped(100, '"');
    EXPECT_EQ(written(all_escaped), written_byte_by_byte(all_escaped));
    // Each control byte grows to six, so 100 bytes become 602 with the quotes.
    const std::string all_controls(100, '\x02');
    EXPECT_EQ(written(all_controls), written_byte_by_byte(all_controls));
}

// Appending keeps what the string held.
TEST(JsonString, AppendsAfterWhatIsThere) {
    std::string out = "[1,";
    append_json_string(out, std::string(40, 'x') + "\"");
    EXPECT_EQ(out, "[1," + written_byte_by_byte(std::string(40, 'x') + "\""));
}

struct IntCase {
    const char* name;
    std::int64_t value;
    const char* expected;
};

class JsonIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(JsonIntTest, WritesDecimal) {
    std::string out = "[";
    append_json_int(out, GetParam().value);
    EXPECT_EQ(out, std::string("[") + GetParam().expected);
}

// The smallest value has no positive counterpart in 64 bits, so negating it before writing the
// digits would overflow.
INSTANTIATE_TEST_SUITE_P(
    Integers, JsonIntTest,
    ::testing::Values(
        IntCase{"Zero", 0, "0"}, IntCase{"Positive", 100000000, "100000000"},
        IntCase{"Negative", -1, "-1"},
        IntCase{"Largest", std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        IntCase{"Smallest", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
