/*
 * Puts page addresses through page_may_call for every entry of the command table and compares the
 * names let through with the exact set expected. The results fall into three groups: all six names
 * for the start and offline pages, five for addresses on the store's https origin, and none for
 * the rest, however much they resemble the store's or the local ones.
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
// Typed out instead of read from command_table(), so a new command that a local page may call
// fails the first two cases until its name is added here.
const std::set<std::string> ALL = {"app_version", "cache_products", "cached_products",
                                   "notify",      "open_offline",   "scanner_mode"};
// ALL without cached_products, which only the local pages in the table may call.
const std::set<std::string> STORE = {"app_version", "cache_products", "notify", "open_offline",
                                     "scanner_mode"};

struct PageCase {
    const char* name;
    std::string page_url;
    std::set<std::string> allowed;
};
void PrintTo(const PageCase& c, std::ostream* out) {
    *out << c.name;
}

class PageAccess : public testing::TestWithParam<PageCase> {};

// The program's commands with their grants, as the command table holds them.
TEST_P(PageAccess, AllowsExactlyTheGrantedCommands) {
    const auto& c = GetParam();
    // A set drops the order of the table, and comparing whole sets catches an extra command as
    // well as a missing one.
    std::set<std::string> allowed;
    for (const auto& command : commands::command_table())
        if (page_may_call(command.grant, c.page_url)) allowed.emplace(command.name);
    EXPECT_EQ(allowed, c.allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageAccess,
    testing::Values(
        PageCase{"start_page", std::string(config::START_ADDRESS), ALL},
        PageCase{"offline_page", config::offline_url().href(), ALL},
        // Nothing of the shell answers at the http form of the local origin here.
        PageCase{
            "http_form_of_the_local_origin", "http://velmora.localhost/index.html?offline", {}},
        PageCase{"store_workspace", SITE + "/workspace", STORE},
        PageCase{"store_product_with_query", SITE + "/products/a?x=1#top", STORE},
        PageCase{"store_with_default_port", "https://" + HOST + ":443/cart", STORE},
        PageCase{"store_host_over_http", "http://" + HOST + "/workspace", {}},
        PageCase{"store_host_on_another_port", "https://" + HOST + ":8443/workspace", {}},
        PageCase{"subdomain_of_store", "https://shop." + HOST + "/workspace", {}},
        PageCase{"store_host_as_suffix", "https://evil" + HOST + "/workspace", {}},
        PageCase{"store_host_as_subpath", "https://example.com/" + HOST + "/x", {}},
        PageCase{"another_site", "https://example.com/", {}},
        PageCase{"local_host_on_another_port", "http://velmora.localhost:8080/index.html", {}},
        PageCase{"another_host_of_the_asset_scheme", "velmora://evil/index.html", {}},
        PageCase{"blank_page", "about:blank", {}},
        PageCase{"blob_of_store", "blob:" + SITE + "/5b1c0e2a", {}},
        PageCase{"unparsable_address", "not a url", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefusalText, NamesTheCommand) {
    EXPECT_NE(refusal_text("cached_products").find("cached_products"), std::string::npos);
}

} // namespace
} // namespace velmora::policy
