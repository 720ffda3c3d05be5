/*
 * Checks clip(), which drops control characters from a text, turns ill-formed bytes into U+FFFD
 * and keeps at most a given number of code points. A table of named cases pins the rules one at a
 * time with exact expected bytes. After it a seeded random test compares clip() with
 * clipped_one_by_one(), a plain loop over decode_utf8() that spells out the same rule. A change of
 * the rule therefore has to reach the table, the loop and clip() together.
 */
#include "text/clip.h"

#include "base/utf8.h"

#include <gtest/gtest.h>

#include <random>

namespace velmora {
namespace {

// The limit counts code points, not bytes. The name becomes part of the test's name, so it has to
// be unique in the table and made of letters and digits.
struct ClipCase {
    const char* name;
    std::string input;
    std::size_t limit;
    std::string expected;
};

// Builds the longer texts of the table. Forty battery emoji are 160 bytes but 40 code points, so a
// limit of 40 tells counting bytes from counting code points.
std::string repeated(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

class ClipTest : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTest, KeepsTheFirstCodePointsAfterRemovingControls) {
    EXPECT_EQ(clip(GetParam().input, GetParam().limit), GetParam().expected);
}

// The NUL case gives its length, because a string built from a bare literal would end at the NUL.
// Some literals are split in two because a hex escape swallows the hex digits after it, and b is
// one.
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
        // A text kept whole is taken as it stands, when it is well-formed, without a control
        // character and no longer than the limit; any of these failing anywhere in it counts.
        ClipCase{"FourByteCharactersAtTheLimitKept", repeated("\U0001F50B", 40), 40,
                 repeated("\U0001F50B", 40)},
        ClipCase{"OneFourByteCharacterOverTheLimitCut", repeated("\U0001F50B", 41), 40,
                 repeated("\U0001F50B", 40)},
        ClipCase{"C1ControlInALongText", repeated("ab", 60) + "\u0085" + repeated("cd", 60), 300,
                 repeated("ab", 60) + repeated("cd", 60)},
        ClipCase{"DeleteAtTheEndOfALongText", repeated("\u00E9", 50) + "\x7F", 60,
                 repeated("\u00E9", 50)},
        ClipCase{"LeadByteAtTheEnd", "ab\xC2", 10, "ab\uFFFD"},
        ClipCase{"SurrogateInALongText", repeated("x", 30) + "\xED\xA0\x80", 40,
                 repeated("x", 30) + "\uFFFD\uFFFD\uFFFD"},
        ClipCase{"ReplacementCountsAsOneCharacter",
                 "\xFF\xFE"
                 "ab",
                 3,
                 "\uFFFD\uFFFD"
                 "a"}),
    [](const auto& info) { return std::string(info.param.name); });

// The rule one code point at a time, as a reference for texts of every kind.
std::string clipped_one_by_one(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t kept = 0;
    // A limit of 0 ends the loop before anything is decoded. The step length moves i forward even
    // over ill-formed bytes; a length of 0 would loop forever.
    for (std::size_t i = 0; i < text.size() && kept < limit;) {
        const Utf8Step step = decode_utf8(text, i);
        const char32_t c = step.code_point;
        if (step.ill_formed) {
            // A replacement counts towards the limit like a kept character: FF FE followed by ab,
            // with limit 3, gives two replacements and the a.
            out += "\uFFFD", ++kept;
        } else if (!(c <= 0x1F || (c >= 0x7F && c <= 0x9F))) {
            // Copies the bytes as they stood in the text. A control character reaches neither
            // branch, so it uses up none of the limit.
            out.append(text.substr(i, step.length)), ++kept;
        }
        i += step.length;
    }
    return out;
}

TEST(Clip, AgreesWithTheRuleOnMixedTexts) {
    // The index list below points into this one, so a new piece belongs at the end. The NUL needs
    // the counted constructor. Neighbours can also join: C2 followed by 80 is well-formed U+0085's
    // relative U+0080, a control to be removed.
    const std::vector<std::string> pieces{
        "a",          "Z",      " ",      "\t",          std::string(1, '\0'),
        "\x7f",       "\u0085", "\u00A0", "\u00E9",      "\u20AC",
        "\U0001F50B", "\x80",   "\xC2",   "\xED\xA0\x80"};
    // Mostly well-formed texts without controls, so that many are kept whole.
    const std::vector<std::size_t> well_formed{0, 1, 2, 7, 8, 9, 10};
    // The fixed seed gives the same texts in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const std::size_t length = random() % 80;
        // One draw in eight uses the full list, half of which is controls or ill-formed bytes, so
        // about one piece in sixteen is not plain text.
        for (std::size_t i = 0; i < length; ++i)
            text += random() % 8 == 0 ? pieces[random() % pieces.size()]
                                      : pieces[well_formed[random() % well_formed.size()]];
        const std::size_t limit = random() % 90;
        EXPECT_EQ(clip(text, limit), clipped_one_by_one(text, limit)) << text << " " << limit;
    }
}

} // namespace
} // namespace velmora
