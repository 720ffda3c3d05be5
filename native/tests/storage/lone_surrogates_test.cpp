#include "text/lone_surrogates.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct SurrogateCase {
    const char* name;
    std::string json;
    std::optional<std::string> mended; // nothing: the text stands as it is
};

class LoneSurrogates : public ::testing::TestWithParam<SurrogateCase> {};

TEST_P(LoneSurrogates, BecomeTheReplacementCharacter) {
    EXPECT_EQ(replace_lone_surrogates(GetParam().json), GetParam().mended);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LoneSurrogates,
    ::testing::Values(
        SurrogateCase{"NoEscape", R"({"name":"Akku 🔋"})", std::nullopt},
        SurrogateCase{"APair", R"({"name":"\ud83d\udd0b"})", std::nullopt},
        SurrogateCase{"APairInCapitals", R"({"name":"\uD83D\uDD0B"})", std::nullopt},
        SurrogateCase{"OtherEscapes", R"({"n":"\"\\\n\u00e9\u001f"})", std::nullopt},
        SurrogateCase{"AHighHalfAtTheEnd", R"({"name":"Akku \ud83d"})",
                      R"({"name":"Akku \ufffd"})"},
        SurrogateCase{"ALowHalfAlone", R"({"name":"\udd0bx"})", R"({"name":"\ufffdx"})"},
        SurrogateCase{"TwoHighHalves", R"(["\ud83d\ud83d\udd0b"])", R"(["\ufffd\ud83d\udd0b"])"},
        SurrogateCase{"LowBeforeHigh", R"(["\udd0b\ud83d"])", R"(["\ufffd\ufffd"])"},
        SurrogateCase{"AnEscapedBackslashBeforeU", R"(["\\ud83d"])", std::nullopt},
        SurrogateCase{"AHighHalfBeforeAnOtherEscape", R"(["\ud83d\n"])", R"(["\ufffd\n"])"},
        SurrogateCase{"CutShort", R"(["\ud8)", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
