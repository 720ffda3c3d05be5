// Every copy of SITE comes from the one build setting; they must agree character for character.
#include "config/assets.h"
#include "config/csp.h"
#include "config/site.h"

#include <gtest/gtest.h>

#include <regex>

namespace velmora::config {
namespace {

// The string literals of a built script that look like https origins.
std::vector<std::string> https_literals(const std::string& script) {
    std::vector<std::string> found;
    static const std::regex literal(R"re("(https://[^"/]*)")re");
    for (auto it = std::sregex_iterator(script.begin(), script.end(), literal);
         it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

TEST(SiteSetting, IsAnOriginWithoutTrailingSlash) {
    EXPECT_TRUE(SITE.starts_with("https://"));
    EXPECT_FALSE(SITE.ends_with("/"));
    EXPECT_EQ(SITE_HOST, SITE.substr(std::string_view("https://").size()));
}

TEST(SiteSetting, ConnectSrcEndsWithSite) {
    auto csp = content_security_policy();
    EXPECT_TRUE(csp.ends_with("connect-src 'self' " + std::string(SITE))) << csp;
}

class SiteInScript : public testing::TestWithParam<const char*> {};

TEST_P(SiteInScript, TheScriptsSiteConstantIsSite) {
    auto script = find_asset(GetParam());
    ASSERT_TRUE(script);
    auto literals = https_literals(script->bytes);
    ASSERT_FALSE(literals.empty()) << GetParam() << " holds no https origin";
    for (const auto& origin : literals)
        EXPECT_EQ(origin, SITE) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(
    BothScripts, SiteInScript, testing::Values("/bridge.js", "/offline.js"), [](const auto& info) {
        return std::string(info.param).substr(1, std::string(info.param).find('.') - 1);
    });

} // namespace
} // namespace velmora::config
