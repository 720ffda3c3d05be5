/*
 * Checks how AnswerParts cuts an answer and who may fetch the rest. first() gives the opening part
 * and a ticket in next; each later part is fetched with the ticket of the one before, until next
 * is 0. The parameterised cases cover where the cuts fall, the other tests how tickets are
 * refused, used up and dropped.
 */
#include "app/answer_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Every part of an answer, taken in turn from a document of `origin`.
std::vector<std::string> all_parts(AnswerParts& parts, std::string answer,
                                   std::string_view origin = "velmora://app") {
    std::vector<std::string> out;
    AnswerPart part = parts.first(std::move(answer), origin);
    for (;;) {
        out.push_back(part.text);
        if (!part.next) return out;
        auto next = parts.next(part.next, origin);
        if (!next) {
            // ASSERT macros need a function that returns void, so the failure is recorded and the
            // parts so far are returned.
            ADD_FAILURE() << next.error();
            return out;
        }
        part = *next;
    }
}

// A part is at most the part size and never splits a character, so that each is whole UTF-8;
// a character longer than the part size goes whole in a part of its own.
struct CutCase {
    const char* name;
    std::size_t part_bytes;
    std::string answer;
    std::vector<std::string> parts;
};

class AnswerCut : public testing::TestWithParam<CutCase> {};

TEST_P(AnswerCut, IntoWholeCharacters) {
    const auto& c = GetParam();
    AnswerParts parts(c.part_bytes);
    EXPECT_EQ(all_parts(parts, c.answer), c.parts);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerCut,
    testing::Values(
        CutCase{"short_answer_in_one", 8, "[1,2]", {"[1,2]"}},
        CutCase{"exactly_one_part", 5, "[1,2]", {"[1,2]"}},
        CutCase{"one_byte_over", 4, "[1,2]", {"[1,2", "]"}},
        CutCase{"ascii_in_equal_parts", 2, "\"abcd\"", {"\"a", "bc", "d\""}},
        CutCase{"two_byte_character_not_split", 3, "\"a\u00e9b\"", {"\"a", "\u00e9b", "\""}},
        CutCase{"three_byte_character_not_split", 4, "\"\u20ac\u20ac\"", {"\"\u20ac", "\u20ac\""}},
        CutCase{
            "four_byte_character_not_split", 4, "\"a\U0001F50Bb\"", {"\"a", "\U0001F50B", "b\""}},
        CutCase{"character_longer_than_a_part",
                2,
                "\U0001F50B\U0001F50B",
                {"\U0001F50B", "\U0001F50B"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnswerParts, AreGivenOnlyToTheirOriginOnceEach) {
    AnswerParts parts(2);
    const AnswerPart first = parts.first("\"abcd\"", "velmora://app");
    ASSERT_NE(first.next, 0u);
    // A refusal to another origin must not use up the ticket: the same one still works on the next
    // line.
    EXPECT_FALSE(parts.next(first.next, "https://store.test"));
    auto second = parts.next(first.next, "velmora://app");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text, "bc");
    EXPECT_FALSE(parts.next(first.next, "velmora://app")) << "a part given twice";
    EXPECT_FALSE(parts.next(0, "velmora://app"));
}

TEST(AnswerParts, KeepTheRestOfTheLatestAnswersForTheOriginsStillShown) {
    AnswerParts parts(1);
    std::vector<std::uint64_t> tickets;
    // One answer more than KEPT_ANSWERS is begun. With parts of one byte each leaves "b" waiting,
    // so the last one pushes out the oldest, tickets[0], and the others remain.
    for (std::size_t k = 0; k <= KEPT_ANSWERS; ++k)
        tickets.push_back(parts.first("ab", "velmora://app").next);
    EXPECT_FALSE(parts.next(tickets[0], "velmora://app")) << "more answers kept than allowed";
    for (std::size_t k = 1; k <= KEPT_ANSWERS; ++k)
        EXPECT_TRUE(parts.next(tickets[k], "velmora://app")) << k;

    const std::uint64_t local = parts.first("ab", "velmora://app").next;
    const std::uint64_t store = parts.first("ab", "https://store.test").next;
    // Both answers are waiting here, so the refusal below comes from keep_only and not from the
    // limit on kept answers.
    parts.keep_only("https://store.test");
    EXPECT_FALSE(parts.next(local, "velmora://app"));
    EXPECT_TRUE(parts.next(store, "https://store.test"));
}

} // namespace
} // namespace velmora
