#include "text/ascii_json.h"

#include <gtest/gtest.h>
#include <simdjson.h>

namespace velmora {
namespace {

struct AsciiCase {
    const char* name;
    std::string json;
    std::string ascii;
};

class AsciiJson : public ::testing::TestWithParam<AsciiCase> {};

TEST_P(AsciiJson, WritesEveryOtherCharacterEscaped) {
    EXPECT_EQ(ascii_json(GetParam().json), GetParam().ascii);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AsciiJson,
    ::testing::Values(
        AsciiCase{"AsciiAlready", R"({"a":"x\"\\\n\u00e9"})", R"({"a":"x\"\\\n\u00e9"})"},
        AsciiCase{"TwoBytes", "[\"caf\xC3\xA9\"]", R"(["caf\u00e9"])"},
        AsciiCase{"ThreeBytes", "[\"\xE2\x82\xAC 5\"]", R"(["\u20ac 5"])"},
        AsciiCase{"FourBytesArePairs", "[\"\xF0\x9F\x94\x8B\"]", R"(["\ud83d\udd0b"])"},
        AsciiCase{"TheLastCharacters", "[\"\xEF\xBF\xBF\xF4\x8F\xBF\xBF\"]",
                  R"(["\uffff\udbff\udfff"])"},
        AsciiCase{"AtBothEnds", "\xC3\xA9\"x\"\xC3\xA9", R"(\u00e9"x"\u00e9)"},
        AsciiCase{"IllFormedBytes",
                  "[\"a\xFF"
                  "b\xE2\x82\"]",
                  R"(["a\ufffdb\ufffd"])"},
        AsciiCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Non-ASCII text at the limits of a saved catalog reads back as the same value.
TEST(AsciiJsonValue, ReadsBackAsTheSameStrings) {
    std::string text = "{\"name\":\"";
    for (int i = 0; i < 2000; ++i)
        text += "e\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\x8B\\\"";
    text += "\"}";
    simdjson::dom::parser parser;
    const std::string expected(std::string_view(parser.parse(text)["name"]));
    const std::string ascii = ascii_json(text);
    for (const char c : ascii)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80);
    simdjson::dom::parser again;
    EXPECT_EQ(std::string_view(again.parse(ascii)["name"]), expected);
}

} // namespace
} // namespace velmora
