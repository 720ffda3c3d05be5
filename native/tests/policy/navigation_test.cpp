#include "policy/navigation.h"

#include "../support/fake_platform.h"
#include "config/addresses.h"
#include "config/site.h"
#include "config/urls.h"

#include <gtest/gtest.h>

namespace velmora::policy {
namespace {

using fake::Event;
using fake::FakePlatform;
using fake::Op;

const std::string SITE(config::SITE);
const std::string HOST(config::SITE_HOST);

struct NavigationCase {
    const char* name;
    std::string url;
    bool proceeds;
    std::vector<Event> events; // what reaches the platform
};
void PrintTo(const NavigationCase& c, std::ostream* out) {
    *out << c.name;
}

Event opened(std::string url) {
    return {Op::open_url, {}, std::move(url), {}};
}

class NavigationDecision : public testing::TestWithParam<NavigationCase> {};

TEST_P(NavigationDecision, DecidesAndHandsOff) {
    const auto& c = GetParam();
    FakePlatform platform;
    platform.add_window("main", SITE + "/workspace");
    EXPECT_EQ(navigation_decision(c.url, platform), c.proceeds);
    EXPECT_EQ(platform.log, c.events);
    EXPECT_EQ(stays_in_window(c.url), c.proceeds);
    EXPECT_EQ(platform.log, c.events) << "stays_in_window reached the platform";
}

INSTANTIATE_TEST_SUITE_P(
    Urls, NavigationDecision,
    testing::Values(
        NavigationCase{"store_page", SITE + "/products/screen-x1?v=2#specs", true, {}},
        NavigationCase{"store_root_without_slash", SITE, true, {}},
        NavigationCase{"store_with_default_port", "https://" + HOST + ":443/cart", true, {}},
        NavigationCase{"store_in_upper_case", "HTTPS://" + HOST + "/Cart", true, {}},
        NavigationCase{"store_host_over_http",
                       "http://" + HOST + "/cart",
                       false,
                       {opened("http://" + HOST + "/cart")}},
        NavigationCase{"store_host_on_another_port",
                       "https://" + HOST + ":8443/cart",
                       false,
                       {opened("https://" + HOST + ":8443/cart")}},
        NavigationCase{"subdomain_of_store",
                       "https://shop." + HOST + "/",
                       false,
                       {opened("https://shop." + HOST + "/")}},
        NavigationCase{"another_site",
                       "https://example.com/a?b=c",
                       false,
                       {opened("https://example.com/a?b=c")}},
        NavigationCase{"another_site_is_handed_canonical",
                       "https://EXAMPLE.com:443/a/../b",
                       false,
                       {opened("https://example.com/b")}},
        NavigationCase{"mailto",
                       "mailto:orders@example.com?subject=Hi",
                       false,
                       {opened("mailto:orders@example.com?subject=Hi")}},
        NavigationCase{"tel_with_spaces", "tel:+1 (555) 123", false, {opened("tel:+1 (555) 123")}},
        NavigationCase{"data_url", "data:text/html,<p>hi</p>", false, {}},
        NavigationCase{"file_url", "file:///etc/passwd", false, {}},
        NavigationCase{"ftp_url", "ftp://example.com/file", false, {}},
        NavigationCase{"javascript_url", "javascript:alert(1)", false, {}},
        NavigationCase{"about_blank", "about:blank", true, {}},
        NavigationCase{"about_blank_with_fragment", "about:blank#x", false, {}},
        NavigationCase{"about_srcdoc", "about:srcdoc", false, {}},
        NavigationCase{
            "blob_made_by_store_page", "blob:" + SITE + "/5b1c0e2a-9d3f-4b7e-8a61-0c2d", true, {}},
        NavigationCase{"blob_made_by_another_site", "blob:https://example.com/5b1c0e2a", false, {}},
        NavigationCase{"start_address", std::string(config::START_ADDRESS), true, {}},
        NavigationCase{"offline_url", config::offline_url().href(), true, {}},
        NavigationCase{"local_origin_over_http",
                       std::string(config::LOCAL_HTTP_ROOT) + "index.html",
                       true,
                       {}},
        NavigationCase{"offline_url_over_http",
                       std::string(config::LOCAL_HTTP_ROOT) + "index.html?offline",
                       true,
                       {}},
        NavigationCase{
            "local_host_over_http_on_any_port", "http://velmora.localhost:8080/", true, {}},
        NavigationCase{"local_host_over_https",
                       "https://velmora.localhost/",
                       false,
                       {opened("https://velmora.localhost/")}},
        NavigationCase{"not_a_url", "store page", false, {}},
        NavigationCase{"http_without_host", "https://", false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NavigationHandOff, AFailedHandOffStillCancelsQuietly) {
    FakePlatform platform;
    platform.failures[Op::open_url] = "no handler for tel";
    EXPECT_FALSE(navigation_decision("tel:+15551234", platform));
    EXPECT_EQ(platform.log, std::vector<Event>{opened("tel:+15551234")});
}

struct HandOffCase {
    const char* name;
    std::string url;
    bool opens;
};
void PrintTo(const HandOffCase& c, std::ostream* out) {
    *out << c.name;
}

class ExternalHandOff : public testing::TestWithParam<HandOffCase> {};

TEST_P(ExternalHandOff, OpensOnlyWebMailAndTelephone) {
    FakePlatform platform;
    external_handoff(GetParam().url, platform);
    std::vector<Event> expected;
    if (GetParam().opens) expected.push_back(opened(GetParam().url));
    EXPECT_EQ(platform.log, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, ExternalHandOff,
    testing::Values(HandOffCase{"http", "http://example.com/", true},
                    HandOffCase{"https", "https://example.com/", true},
                    HandOffCase{"mailto", "mailto:a@example.com", true},
                    HandOffCase{"tel", "tel:+15551234", true},
                    HandOffCase{"sms", "sms:+15551234", false},
                    HandOffCase{"ws", "ws://example.com/", false},
                    HandOffCase{"custom_app_scheme", "steam://run/1", false},
                    HandOffCase{"local_asset_scheme", "velmora://app/index.html", false},
                    HandOffCase{"https_prefix_in_another_scheme", "httpsx://example.com/", false},
                    HandOffCase{"not_a_url", "://", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct NewWindowCase {
    const char* name;
    std::string url;
    bool has_main;
    std::vector<Event> events;
};
void PrintTo(const NewWindowCase& c, std::ostream* out) {
    *out << c.name;
}

class NewWindowDecision : public testing::TestWithParam<NewWindowCase> {};

TEST_P(NewWindowDecision, LoadsStorePagesInMainAndHandsOffTheRest) {
    const auto& c = GetParam();
    FakePlatform platform;
    if (c.has_main) platform.add_window("main", SITE + "/workspace");
    platform.add_window("other", SITE + "/workspace");
    new_window_decision(c.url, platform);
    EXPECT_EQ(platform.log, c.events);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, NewWindowDecision,
    testing::Values(
        NewWindowCase{"store_url_navigates_main",
                      SITE + "/products/a",
                      true,
                      {{Op::navigate, "main", SITE + "/products/a", {}}}},
        NewWindowCase{"store_url_with_default_port_navigates_main",
                      "https://" + HOST + ":443/cart",
                      true,
                      {{Op::navigate, "main", SITE + "/cart", {}}}},
        NewWindowCase{"store_url_without_main_does_nothing", SITE + "/products/a", false, {}},
        NewWindowCase{"another_site_opens_outside",
                      "https://example.com/x",
                      true,
                      {opened("https://example.com/x")}},
        NewWindowCase{"store_host_over_http_opens_outside",
                      "http://" + HOST + "/x",
                      true,
                      {opened("http://" + HOST + "/x")}},
        NewWindowCase{
            "mailto_opens_outside", "mailto:a@example.com", true, {opened("mailto:a@example.com")}},
        NewWindowCase{"about_blank_does_nothing", "about:blank", true, {}},
        NewWindowCase{"local_page_does_nothing", std::string(config::START_ADDRESS), true, {}},
        NewWindowCase{"not_a_url_does_nothing", "no url", true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NewWindowMain, AFailedNavigationOfMainIsIgnored) {
    FakePlatform platform;
    auto& main = platform.add_window("main", SITE + "/workspace");
    main.failures[Op::navigate] = "web view is gone";
    new_window_decision(SITE + "/cart", platform);
    EXPECT_EQ(platform.log, (std::vector<Event>{{Op::navigate, "main", SITE + "/cart", {}}}));
}

} // namespace
} // namespace velmora::policy
