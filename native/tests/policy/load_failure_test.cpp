/*
 * Checks the two directions of the error page's address: load_failure_decision writes a failed
 * load into it, and failed_address reads the failed address back out. A failure of the store leads
 * to the error page, one of another http or https site is handed off, and local, blank, ftp and
 * unparsable addresses give a default Decision. The FailedAddress tests feed the url of the first
 * function into the second, so a change to the query's format has to be made in both.
 */
#include "policy/load_failure.h"

#include "config/addresses.h"
#include "config/site.h"

#include <gtest/gtest.h>

#include <ostream>

namespace velmora::policy {
namespace {

const std::string SITE(config::SITE);
// Ends in "?" so that the cases can append the query directly.
const std::string ERROR_PAGE = std::string(config::LOCAL_ROOT) + "error.html?";

using Reason = LoadFailure::Reason;

// Holds the input of one case, with defaults for a plain network failure, so a case spells out
// fields only up to the last one that differs.
struct Failed {
    std::string url;
    Reason reason = Reason::network;
    int status = 0;
    std::string from = {}, until = {};
    bool form = false;
    // A set of bits: unknown_issuer | expired is written as "unknown-issuer,expired", with the
    // comma encoded as %2C. Zero on a certificate failure is written as "unverifiable".
    unsigned problems = 0;
    bool network_available = true;
    LoadFailure failure() const {
        // Filled by position, so the order has to follow LoadFailure. Swapping from and until,
        // both strings, would still compile.
        return {url, reason, status, from, until, form, problems, network_available};
    }
};

struct FailureCase {
    const char* name;
    Failed failed;
    Decision decision;
};
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class LoadFailureDecision : public testing::TestWithParam<FailureCase> {};

TEST_P(LoadFailureDecision, HandsOffShowsTheErrorPageOrNothing) {
    const Decision got = load_failure_decision(GetParam().failed.failure());
    EXPECT_EQ(got.action, GetParam().decision.action);
    EXPECT_EQ(got.url, GetParam().decision.url);
}

const std::string PRODUCT = SITE + "/products/usb-c%20port?q=a&b=c#specs";
// PRODUCT encoded once more as a single query value. Its %20 becomes %2520, so decoding once gives
// %20 back and not a space; "&" becomes %26 and "#" becomes %23, which would otherwise end the
// value early.
const std::string PRODUCT_ENCODED = "https%3A%2F%2F" + std::string(config::SITE_HOST) +
                                    "%2Fproducts%2Fusb-c%2520port%3Fq%3Da%26b%3Dc%23specs";

// The first two cases differ only in network_available, which turns "no-answer" into "offline".
// The expected urls also fix the order of the query: reason and address first, then problem, from
// and until for a certificate, or status for an error answer. The cases ending in {} expect a
// default Decision, with an empty url.
INSTANTIATE_TEST_SUITE_P(
    Failures, LoadFailureDecision,
    testing::Values(FailureCase{"store_does_not_answer",
                                {PRODUCT},
                                {Decision::Action::show_error,
                                 ERROR_PAGE + "reason=no-answer&address=" + PRODUCT_ENCODED}},
                    FailureCase{"no_network_on_the_computer",
                                {PRODUCT, Reason::network, 0, {}, {}, false, 0, false},
                                {Decision::Action::show_error,
                                 ERROR_PAGE + "reason=offline&address=" + PRODUCT_ENCODED}},
                    FailureCase{
                        "store_certificate_not_trusted",
                        {SITE + "/", Reason::certificate, 0, "2026-03-01T00:00:00Z",
                         "2026-03-03T00:00:00Z", false, unknown_issuer | expired},
                        {Decision::Action::show_error,
                         ERROR_PAGE + "reason=certificate&address=https%3A%2F%2F" +
                             std::string(config::SITE_HOST) +
                             "%2F&problem=unknown-issuer%2Cexpired&from=2026-03-01T00%3A00%3A00Z&"
                             "until=2026-03-03T00%3A00%3A00Z"}},
                    FailureCase{"store_certificate_for_another_name",
                                {SITE + "/", Reason::certificate, 0, {}, {}, false, other_name},
                                {Decision::Action::show_error,
                                 ERROR_PAGE + "reason=certificate&address=https%3A%2F%2F" +
                                     std::string(config::SITE_HOST) + "%2F&problem=other-name"}},
                    FailureCase{"store_certificate_refused_without_a_reason",
                                {SITE + "/", Reason::certificate},
                                {Decision::Action::show_error,
                                 ERROR_PAGE + "reason=certificate&address=https%3A%2F%2F" +
                                     std::string(config::SITE_HOST) + "%2F&problem=unverifiable"}},
                    FailureCase{"store_error_answer_without_a_body",
                                {SITE + "/cart", Reason::status, 500},
                                {Decision::Action::show_error,
                                 ERROR_PAGE + "reason=status&address=https%3A%2F%2F" +
                                     std::string(config::SITE_HOST) + "%2Fcart&status=500"}},
                    FailureCase{"another_site_unreachable",
                                {"http://other.example/plain"},
                                {Decision::Action::hand_off, "http://other.example/plain"}},
                    FailureCase{"another_site_with_a_bad_certificate",
                                {"https://other.example:8443/p", Reason::certificate},
                                {Decision::Action::hand_off, "https://other.example:8443/p"}},
                    FailureCase{"local_http_form_unreachable",
                                {"http://velmora.localhost:8080/"},
                                {Decision::Action::hand_off, "http://velmora.localhost:8080/"}},
                    FailureCase{"local_page", {std::string(config::START_ADDRESS)}, {}},
                    FailureCase{"blank_page", {"about:blank"}, {}},
                    FailureCase{"ftp_address", {"ftp://other.example/"}, {}},
                    FailureCase{"not_a_url", {"no url"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FailedAddress, IsReadBackFromTheErrorPagesAddress) {
    for (const Failed& failed : {Failed{PRODUCT}, Failed{PRODUCT, Reason::status, 502},
                                 Failed{PRODUCT, Reason::certificate, 0, "x", "y"}}) {
        // The status and certificate failures put further parameters after the address; none of
        // them may leak into what is read back.
        const Decision shown = load_failure_decision(failed.failure());
        ASSERT_EQ(shown.action, Decision::Action::show_error);
        EXPECT_EQ(failed_address(shown.url), PRODUCT) << shown.url;
    }
}

TEST(FailedAddress, AFormsErrorPageSaysSoAndGivesNoAddressToLoadAgain) {
    for (const Failed& failed : {Failed{PRODUCT, Reason::network, 0, "", "", true},
                                 Failed{PRODUCT, Reason::status, 502, "", "", true}}) {
        const Decision shown = load_failure_decision(failed.failure());
        ASSERT_EQ(shown.action, Decision::Action::show_error);
        // The marker has to be the last parameter, after the status where there is one.
        EXPECT_TRUE(shown.url.ends_with("&form=1")) << shown.url;
        // Loading the address alone would be a GET without the form's data.
        EXPECT_EQ(failed_address(shown.url), std::nullopt) << shown.url;
    }
}

TEST(FailedAddress, OnlyTheErrorPageHasOne) {
    // Each address misses one condition: the local root, the page name error.html, the host within
    // the velmora scheme, or the address parameter. The last does not parse.
    for (std::string url :
         {SITE + "/error.html?address=x", std::string(config::LOCAL_ROOT) + "index.html?address=x",
          std::string("velmora://other/error.html?address=x"),
          std::string(config::LOCAL_ROOT) + "error.html?reason=network",
          std::string(config::LOCAL_ROOT) + "error.html", std::string("no url")}) {
        EXPECT_EQ(failed_address(url), std::nullopt) << url;
    }
    // The address is found behind another parameter, and "+" has to become a space before %2B is
    // decoded: "a+b%2B" gives "a b+", while the reverse order would give "a b ".
    EXPECT_EQ(failed_address(std::string(config::LOCAL_ROOT) + "error.html?x=1&address=a+b%2B"),
              "a b+");
}

} // namespace
} // namespace velmora::policy
