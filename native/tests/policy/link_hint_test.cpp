/*
 * Checks the text that link_hint gives for a link's address. An address of the store or of a local
 * page comes back unchanged, as do a javascript address and the empty string. Other http and https
 * addresses get a prefix saying the browser opens them, and mailto and tel get one naming another
 * program.
 */
#include "policy/link_hint.h"

#include "config/addresses.h"
#include "config/site.h"

#include <gtest/gtest.h>

#include <ostream>

namespace velmora::policy {
namespace {

const std::string SITE(config::SITE);

struct HintCase {
    const char* name;
    std::string url;
    std::string hint;
};
void PrintTo(const HintCase& c, std::ostream* out) {
    *out << c.name;
}

class LinkHint : public testing::TestWithParam<HintCase> {};

TEST_P(LinkHint, SaysWhereTheLinkGoes) {
    EXPECT_EQ(link_hint(GetParam().url), GetParam().hint);
}

// The store is matched by scheme and whole host: its host over plain http, or with "help." in
// front, already counts as another site. Where a prefix is added, the full address still follows
// it, so the user can read the target before clicking.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkHint,
    testing::Values(
        HintCase{"store_page", SITE + "/cart?x=1#top", SITE + "/cart?x=1#top"},
        HintCase{"local_page", std::string(config::START_ADDRESS),
                 std::string(config::START_ADDRESS)},
        HintCase{"another_site", "https://other.example/pay",
                 "Opens in your browser: https://other.example/pay"},
        HintCase{"plain_http_of_the_stores_host", "http://" + std::string(config::SITE_HOST) + "/",
                 "Opens in your browser: http://" + std::string(config::SITE_HOST) + "/"},
        HintCase{"a_sub_domain_of_the_store",
                 "https://help." + std::string(config::SITE_HOST) + "/",
                 "Opens in your browser: https://help." + std::string(config::SITE_HOST) + "/"},
        HintCase{"mail", "mailto:parts@example.com",
                 "Opens in another program: mailto:parts@example.com"},
        HintCase{"telephone", "tel:+15551234567", "Opens in another program: tel:+15551234567"},
        HintCase{"script_link_goes_nowhere", "javascript:void(0)", "javascript:void(0)"},
        HintCase{"no_link", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora::policy
