/*
 * Turns a list of locale names into spelling languages: the codeset and modifier are cut off,
 * repeats collapse onto their first place, and C and POSIX name no language. A second function
 * gives the languages in use, with en_US for an empty list.
 */
#include "view/spelling_languages.h"

#include <gtest/gtest.h>

namespace velmora::view {
namespace {

struct LanguagesCase {
    const char* name;
    std::vector<std::string_view> locale_names;
    std::vector<std::string> languages;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in a failure, not the
// struct's bytes.
void PrintTo(const LanguagesCase& c, std::ostream* out) {
    *out << c.name;
}

class SpellingLanguages : public testing::TestWithParam<LanguagesCase> {};

TEST_P(SpellingLanguages, AreTheLocalesLanguagesInOrder) {
    EXPECT_EQ(spelling_languages(GetParam().locale_names), GetParam().languages);
}

// In the first case en_US.UTF-8 and en_US both give en_US, and both en names give en, so five
// names leave two languages.
INSTANTIATE_TEST_SUITE_P(
    Locales, SpellingLanguages,
    testing::Values(
        // What the toolkit derives from LANG=en_US.UTF-8.
        LanguagesCase{
            "one_locale", {"en_US.UTF-8", "en_US", "en.UTF-8", "en", "C"}, {"en_US", "en"}},
        // LANGUAGE=de_AT:fr with LANG=de_AT.UTF-8@euro.
        LanguagesCase{"a_list_with_a_modifier",
                      {"de_AT.UTF-8@euro", "de_AT@euro", "de_AT", "de", "fr", "C"},
                      {"de_AT", "de", "fr"}},
        LanguagesCase{"the_c_locale_names_none", {"C.UTF-8", "C", "POSIX"}, {}},
        LanguagesCase{"nothing", {}, {}},
        LanguagesCase{"empty_names_are_skipped", {"", ".UTF-8", "pt_BR"}, {"pt_BR"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpellingInUse, IsTheInstalledDictionariesOfTheLocaleElseUsEnglish) {
    EXPECT_EQ(spelling_in_use({"en_GB", "de"}), (std::vector<std::string>{"en_GB", "de"}));
    EXPECT_EQ(spelling_in_use({"de_AT"}), (std::vector<std::string>{"de_AT"}));
    EXPECT_EQ(spelling_in_use({}), (std::vector<std::string>{"en_US"}));
}

} // namespace
} // namespace velmora::view
