/*
 * Exercises how local addresses turn into bundled assets, at two levels. serve_local_path takes a
 * bare path and always finds a page to answer with in these cases, so its checks compare bytes and
 * media type with the asset expected. serve_local_uri takes a whole address and can refuse it,
 * which is an error result rather than the index page. Both tables name the expected asset by its
 * key, and the content security policy is checked separately because it depends on the kind of
 * asset.
 */
#include "app/local_origin.h"

#include "config/assets.h"
#include "config/csp.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct Request {
    const char* name;
    const char* path;
    const char* served; // the asset key that answers
};

class LocalPath : public testing::TestWithParam<Request> {};

// The fallback to /index.html also succeeds, so a successful response proves little; comparing the
// content with the named asset shows which step of the lookup answered.
TEST_P(LocalPath, AnswersTheAssetOfTheFallbackOrder) {
    const auto& c = GetParam();
    auto response = serve_local_path(c.path);
    ASSERT_TRUE(response);
    auto expected = config::find_asset(c.served);
    ASSERT_TRUE(expected);
    EXPECT_EQ(response->bytes, expected->bytes);
    EXPECT_EQ(response->media_type, expected->media_type);
    EXPECT_NE(response->media_type.find("charset=utf-8"), std::string::npos);
}

// At most one trailing slash is dropped, and ".html" is tried for a bare name. Escapes are decoded
// before the lookup: "/%6Fffline.c%73s" becomes "/offline.css", while the incomplete "%2." stays
// as it is, matches no asset and ends at the index page.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalPath,
    testing::Values(Request{"root", "/", "/index.html"}, Request{"empty", "", "/index.html"},
                    Request{"index", "/index.html", "/index.html"},
                    Request{"stylesheet", "/offline.css", "/offline.css"},
                    Request{"script", "/offline.js", "/offline.js"},
                    Request{"bridge", "/bridge.js", "/bridge.js"},
                    Request{"error_page", "/error.html", "/error.html"},
                    Request{"error_page_without_extension", "/error", "/error.html"},
                    Request{"error_script", "/error.js", "/error.js"},
                    Request{"name_without_extension", "/index", "/index.html"},
                    Request{"one_trailing_slash", "/offline.css/", "/offline.css"},
                    Request{"two_trailing_slashes", "/offline.css//", "/index.html"},
                    Request{"percent_escaped", "/%6Fffline.c%73s", "/offline.css"},
                    Request{"bad_escape_kept", "/offline%2.css", "/index.html"},
                    Request{"unknown_path", "/workspace/cart", "/index.html"},
                    Request{"double_leading_slash", "//offline.css", "/index.html"},
                    Request{"case_differs", "/Offline.CSS", "/index.html"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalPath, HtmlAnswersCarryThePolicyWithTheScriptHashes) {
    for (const char* path : {"/", "/error.html"}) {
        auto page = serve_local_path(path);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->content_security_policy, config::served_content_security_policy()) << path;
    }
    // Scripts and stylesheets must leave the policy unset, not merely different from that of the
    // pages.
    for (const char* path : {"/offline.css", "/offline.js", "/bridge.js", "/error.js"}) {
        auto other = serve_local_path(path);
        ASSERT_TRUE(other);
        EXPECT_FALSE(other->content_security_policy) << path;
    }
}

struct Address {
    const char* name;
    const char* uri;
    const char* served; // nullptr: refused
};

class LocalUri : public testing::TestWithParam<Address> {};

TEST_P(LocalUri, AnswersOnlyTheLocalOriginItself) {
    const auto& c = GetParam();
    auto response = serve_local_uri(c.uri);
    // A refused address has no asset to compare, so the case ends before the null key reaches
    // find_asset.
    if (!c.served) {
        EXPECT_FALSE(response) << c.uri;
        return;
    }
    ASSERT_TRUE(response) << response.error();
    EXPECT_EQ(response->bytes, config::find_asset(c.served)->bytes);
}

// The query is cut off before unescaping: "?v=2#top" vanishes, but "%3F" turns into a question
// mark inside the path, which then names no asset. Host and scheme must match exactly, without
// port or user.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalUri,
    testing::Values(
        Address{"start_address", "velmora://app/index.html", "/index.html"},
        Address{"offline_url", "velmora://app/index.html?offline", "/index.html"},
        Address{"query_and_fragment_dropped", "velmora://app/offline.css?v=2#top", "/offline.css"},
        Address{"no_path", "velmora://app", "/index.html"},
        Address{"query_without_path", "velmora://app?offline", "/index.html"},
        Address{"escaped_question_mark_is_path", "velmora://app/offline.css%3F", "/index.html"},
        Address{"host_in_upper_case", "velmora://APP/index.html", nullptr},
        Address{"longer_host", "velmora://apple/index.html", nullptr},
        Address{"with_port", "velmora://app:8080/index.html", nullptr},
        Address{"with_user", "velmora://app@evil/index.html", nullptr},
        Address{"other_scheme", "https://app/index.html", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora
