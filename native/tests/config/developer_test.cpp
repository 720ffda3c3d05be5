/*
 * Checks how the developer profile is parsed from JSON, and that a bad one ends the program. The
 * parser hands back a result that carries either the profile or an error, while the reader exits
 * with a message instead of returning. Good input is therefore tested in this process and bad
 * input through death tests.
 */
#include "config/developer.h"

#include <gtest/gtest.h>

namespace velmora::config {
namespace {

TEST(DeveloperProfile, TheThreeMembersAloneAreEnough) {
    auto d =
        parse_developer(R"({"name":"A B","title":"Engineer","portfolio":"https://a.example"})");
    ASSERT_TRUE(d) << d.error();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(*d, (Developer{"A B", "Engineer", "https://a.example"}));
}

// Members called name, title or portfolio inside nested values must not count, neither as the
// value nor as a repeat; only those of the outermost object do.
TEST(DeveloperProfile, ExtraMembersOfAnyTypeAreSkipped) {
    auto d =
        parse_developer(R"({"links":{"name":1,"title":[]},"name":"N","x":null,"credentials":["a"],
        "title":"T","n":-1.5e3,"b":true,"portfolio":"P","deep":[{"portfolio":{"name":2}}]})");
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(*d, (Developer{"N", "T", "P"}));
}

TEST(DeveloperProfile, TheEmbeddedProfileParses) {
    auto d = read_developer();
    EXPECT_FALSE(d.name.empty());
    EXPECT_TRUE(d.portfolio.starts_with("https://"));
}

struct BadProfile {
    const char* name;
    const char* json;
};

class DeveloperProfileFails : public testing::TestWithParam<BadProfile> {};

// The call runs in a child process, which must exit with code 1 and print the prefix followed by
// some text on stderr.
TEST_P(DeveloperProfileFails, EndsTheProgramWithTheMessage) {
    EXPECT_EXIT(read_developer(GetParam().json), testing::ExitedWithCode(1),
                "^packages/ui/brand/developer: .+");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeveloperProfileFails,
    testing::Values(BadProfile{"missing_title", R"({"name":"N","portfolio":"P"})"},
                    BadProfile{"repeated_name",
                               R"({"name":"N","name":"M","title":"T","portfolio":"P"})"},
                    BadProfile{"number_title", R"({"name":"N","title":3,"portfolio":"P"})"},
                    BadProfile{"null_portfolio", R"({"name":"N","title":"T","portfolio":null})"},
                    BadProfile{"array", R"(["N","T","P"])"}, BadProfile{"string", R"("N")"},
                    BadProfile{"not_json", R"({"name":"N",)"},
                    BadProfile{"trailing_text", R"({"name":"N","title":"T","portfolio":"P"} x)"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora::config
