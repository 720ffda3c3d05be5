/*
 * Runs clip over a table of inputs, limits and expected results. Together the cases describe one
 * pass: control characters are removed, malformed UTF-8 turns into U+FFFD, and the text ends after
 * `limit` code points of what remains.
 */
#include "text/clip.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// `limit` counts code points, not bytes or visible characters: "e" followed by a combining accent
// is two, so a limit of 1 keeps the bare "e".
struct ClipCase {
    const char* name;
    std::string input;
    std::size_t limit;
    std::string expected;
};

class ClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTest, KeepsTheFirstCodePointsAfterRemovingControls) {
    EXPECT_EQ(clip(GetParam().input, GetParam().limit), GetParam().expected);
}

// A sequence cut short gives one replacement for all its bytes, as E2 82 does. Bytes that can't
// start or continue a valid sequence are replaced one by one, so the surrogate ED A0 80 gives
// three. The literals split before "b" or "ab" keep the hex escape from taking those letters as
// further digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, ClipTest,
    ::testing::Values(
        ClipCase{"ShortTextUnchanged", "Battery", 40, "Battery"},
        ClipCase{"ExactLengthUnchanged", "abcde", 5, "abcde"},
        ClipCase{"LongTextCut", "abcdefgh", 5, "abcde"},
        ClipCase{"ZeroLimitGivesEmpty", "abc", 0, ""}, ClipCase{"EmptyStaysEmpty", "", 10, ""},
        ClipCase{"TabRemovedWithoutReplacement", "A\tB", 160, "AB"},
        ClipCase{"LineBreaksRemoved", "one\r\ntwo\n", 160, "onetwo"},
        ClipCase{"NulRemoved", std::string("a\0b", 3), 10, "ab"},
        ClipCase{"UnitSeparatorRemoved",
                 "a\x1F"
                 "b",
                 10, "ab"},
        ClipCase{"DeleteRemoved",
                 "a\x7F"
                 "b",
                 10, "ab"},
        ClipCase{"C1ControlsRemoved", "a\u0080b\u0085c\u009F", 10, "abc"},
        ClipCase{"NoBreakSpaceKept", "a\u00A0b", 10, "a\u00A0b"},
        ClipCase{"RemovedControlsDoNotCount", "\n\n\nabc", 2, "ab"},
        ClipCase{"AccentedLetterIsOneCharacter", "\u00E9t\u00E9!", 3, "\u00E9t\u00E9"},
        ClipCase{"EmojiIsOneCharacter", "\U0001F50B\U0001F50Bx", 2, "\U0001F50B\U0001F50B"},
        ClipCase{"CombiningMarkCountsOnItsOwn", "e\u0301x", 1, "e"},
        ClipCase{"ThreeByteCharacterKeptWhole", "\u20AC\u20AC", 1, "\u20AC"},
        ClipCase{"StrayContinuationByteBecomesReplacement", "a\x80z", 3, "a\uFFFDz"},
        ClipCase{"TruncatedSequenceIsOneReplacement", "a\xE2\x82", 5, "a\uFFFD"},
        ClipCase{"TruncatedFourByteSequenceIsOneReplacement", "\xF0\x9F\x94z", 5, "\uFFFDz"},
        ClipCase{"SurrogateBytesAreThreeReplacements", "\xED\xA0\x80", 5, "\uFFFD\uFFFD\uFFFD"},
        ClipCase{"OverlongEncodingRejected", "\xC0\xAF", 5, "\uFFFD\uFFFD"},
        ClipCase{"BeyondUnicodeRejected", "\xF4\x90\x80\x80", 1, "\uFFFD"},
        ClipCase{"ReplacementCountsAsOneCharacter",
                 "\xFF\xFE"
                 "ab",
                 3,
                 "\uFFFD\uFFFD"
                 "a"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
