/*
 * Checks which commands a page may call, given its address and the label of its window. For each
 * case the test puts every entry of the program's own command table to page_may_call and compares
 * the set of permitted names with the expected one, so a grant that is too wide fails just as one
 * that is too narrow. Adding a command or changing a grant therefore means updating the sets here.
 */
#include "policy/access.h"

#include "commands/page_commands.h"
#include "config/addresses.h"
#include "config/site.h"
#include "config/urls.h"

#include <gtest/gtest.h>

#include <set>

namespace velmora::policy {
namespace {

const std::string SITE(config::SITE);
const std::string HOST(config::SITE_HOST);
const std::set<std::string> ALL = {"app_version", "cache_products", "cached_products",
                                   "notify",      "open_offline",   "scanner_mode"};
// What a store page may call: ALL without cached_products, which in these cases only the local
// pages get.
const std::set<std::string> STORE = {"app_version", "cache_products", "notify", "open_offline",
                                     "scanner_mode"};

struct PageCase {
    const char* name;
    std::string page_url;
    std::string window;
    // The complete set, not a minimum; an empty one means that the page may call nothing.
    std::set<std::string> allowed;
};
void PrintTo(const PageCase& c, std::ostream* out) {
    *out << c.name;
}

class PageAccess : public testing::TestWithParam<PageCase> {};

// The program's commands with their grants, as the command table holds them.
TEST_P(PageAccess, AllowsExactlyTheGrantedCommands) {
    const auto& c = GetParam();
    std::set<std::string> allowed;
    for (const auto& command : commands::command_table())
        if (page_may_call(command.grant, c.window, c.page_url)) allowed.emplace(command.name);
    EXPECT_EQ(allowed, c.allowed);
}

// A store page has to match in scheme, whole host and port. Port 443 is the default for https, so
// naming it changes nothing, while 8443 or plain http makes another origin. The window label
// counts as well and is case-sensitive: the start address gets everything in "main" and nothing in
// "Main".
INSTANTIATE_TEST_SUITE_P(
    Pages, PageAccess,
    testing::Values(
        PageCase{"start_page", std::string(config::START_ADDRESS), "main", ALL},
        PageCase{"offline_page", config::offline_url().href(), "main", ALL},
        // Nothing of the shell answers at the http form of the local origin here.
        PageCase{"http_form_of_the_local_origin",
                 std::string(config::LOCAL_HTTP_ROOT) + "index.html?offline",
                 "main",
                 {}},
        PageCase{"store_workspace", SITE + "/workspace", "main", STORE},
        PageCase{"store_product_with_query", SITE + "/products/a?x=1#top", "main", STORE},
        PageCase{"store_with_default_port", "https://" + HOST + ":443/cart", "main", STORE},
        PageCase{"store_host_over_http", "http://" + HOST + "/workspace", "main", {}},
        PageCase{"store_host_on_another_port", "https://" + HOST + ":8443/workspace", "main", {}},
        PageCase{"subdomain_of_store", "https://shop." + HOST + "/workspace", "main", {}},
        PageCase{"store_host_as_suffix", "https://evil" + HOST + "/workspace", "main", {}},
        PageCase{"store_host_as_subpath", "https://example.com/" + HOST + "/x", "main", {}},
        PageCase{"another_site", "https://example.com/", "main", {}},
        PageCase{
            "local_host_on_another_port", "http://velmora.localhost:8080/index.html", "main", {}},
        PageCase{"another_host_of_the_asset_scheme", "velmora://evil/index.html", "main", {}},
        PageCase{"blank_page", "about:blank", "main", {}},
        PageCase{"blob_of_store", "blob:" + SITE + "/5b1c0e2a", "main", {}},
        PageCase{"store_page_in_another_window", SITE + "/workspace", "other", {}},
        PageCase{"local_page_in_another_window", std::string(config::START_ADDRESS), "popup", {}},
        PageCase{"window_label_in_other_case", std::string(config::START_ADDRESS), "Main", {}},
        PageCase{"unparsable_address", "not a url", "main", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Looks only for the command's name, so the rest of the wording may change freely.
TEST(RefusalText, NamesTheCommand) {
    EXPECT_NE(refusal_text("cached_products").find("cached_products"), std::string::npos);
}

} // namespace
} // namespace velmora::policy
