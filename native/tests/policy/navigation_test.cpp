/*
 * Runs tables of addresses through the rules that decide where a navigation goes: it stays in the
 * window, loads there, is handed to another program or is cancelled. The rules differ by how the
 * request arose, so one address can have several right answers: about:blank stays as a plain
 * navigation but is cancelled as a new window. Two further tables check which requests may belong
 * to the window, judged by referer, and which site may ask for credentials. The helpers stay,
 * load, hand_off and cancel build the expected decisions for all the navigation tables.
 */
#include "policy/navigation.h"

#include "../support/print_decision.h"
#include "config/addresses.h"
#include "config/site.h"
#include "config/urls.h"

#include <gtest/gtest.h>

#include <ostream>

namespace velmora::policy {
namespace {

const std::string SITE(config::SITE);
const std::string HOST(config::SITE_HOST);

// Like cancel, expects an empty url: with nothing to load or launch, there is no address to pass
// on.
Decision stay() {
    return {Decision::Action::stay, {}};
}
// The url given here, as in hand_off, is the one expected out of the decision, which can be a
// canonical form of the one that went in.
Decision load(std::string url) {
    return {Decision::Action::load, std::move(url)};
}
Decision hand_off(std::string url) {
    return {Decision::Action::hand_off, std::move(url)};
}
Decision cancel() {
    return {Decision::Action::cancel, {}};
}

// Shared by three suites that call different functions, so the decision expected for a url depends
// on the suite its case stands in.
struct NavigationCase {
    const char* name;
    std::string url;
    Decision decision;
};
void PrintTo(const NavigationCase& c, std::ostream* out) {
    *out << c.name;
}

class NavigationDecision : public testing::TestWithParam<NavigationCase> {};

TEST_P(NavigationDecision, StaysHandsOffOrCancels) {
    EXPECT_EQ(navigation_decision(GetParam().url), GetParam().decision);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, NavigationDecision,
    testing::Values(
        NavigationCase{"store_page", SITE + "/products/screen-x1?v=2#specs", stay()},
        NavigationCase{"store_root_without_slash", SITE, stay()},
        NavigationCase{"store_with_default_port", "https://" + HOST + ":443/cart", stay()},
        NavigationCase{"store_in_upper_case", "HTTPS://" + HOST + "/Cart", stay()},
        NavigationCase{"store_host_over_http", "http://" + HOST + "/cart",
                       hand_off("http://" + HOST + "/cart")},
        NavigationCase{"store_host_on_another_port", "https://" + HOST + ":8443/cart",
                       hand_off("https://" + HOST + ":8443/cart")},
        NavigationCase{"subdomain_of_store", "https://shop." + HOST + "/",
                       hand_off("https://shop." + HOST + "/")},
        NavigationCase{"another_site", "https://example.com/a?b=c",
                       hand_off("https://example.com/a?b=c")},
        NavigationCase{"another_site_is_handed_canonical", "https://EXAMPLE.com:443/a/../b",
                       hand_off("https://example.com/b")},
        NavigationCase{"mailto", "mailto:orders@example.com?subject=Hi",
                       hand_off("mailto:orders@example.com?subject=Hi")},
        NavigationCase{"tel_with_spaces", "tel:+1 (555) 123", hand_off("tel:+1 (555) 123")},
        NavigationCase{"data_url", "data:text/html,<p>hi</p>", cancel()},
        NavigationCase{"file_url", "file:///etc/passwd", cancel()},
        NavigationCase{"ftp_url", "ftp://example.com/file", cancel()},
        NavigationCase{"javascript_url", "javascript:alert(1)", cancel()},
        NavigationCase{"about_blank", "about:blank", stay()},
        NavigationCase{"about_blank_with_fragment", "about:blank#x", cancel()},
        NavigationCase{"about_srcdoc", "about:srcdoc", cancel()},
        NavigationCase{"blob_made_by_store_page", "blob:" + SITE + "/5b1c0e2a-9d3f-4b7e-8a61-0c2d",
                       stay()},
        NavigationCase{"blob_made_by_another_site", "blob:https://example.com/5b1c0e2a", cancel()},
        NavigationCase{"start_address", std::string(config::START_ADDRESS), stay()},
        NavigationCase{"offline_url", config::offline_url().href(), stay()},
        // Nothing of the program serves the http form of the local origin: whatever answers
        // there is another site.
        NavigationCase{"local_origin_over_http", "http://velmora.localhost/index.html",
                       hand_off("http://velmora.localhost/index.html")},
        NavigationCase{"local_host_over_http_on_a_port", "http://velmora.localhost:8080/",
                       hand_off("http://velmora.localhost:8080/")},
        NavigationCase{"local_host_over_https", "https://velmora.localhost/",
                       hand_off("https://velmora.localhost/")},
        NavigationCase{"not_a_url", "store page", cancel()},
        NavigationCase{"http_without_host", "https://", cancel()}),
    [](const auto& info) { return std::string(info.param.name); });

// The url must already be canonical, since the test expects the same string back, and must not
// belong to the store or a local page, which would not be handed off.
struct HandOffCase {
    const char* name;
    std::string url;
    bool opens;
};
void PrintTo(const HandOffCase& c, std::ostream* out) {
    *out << c.name;
}

class ExternalHandOff : public testing::TestWithParam<HandOffCase> {};

// Addresses that do not stay in the window: only web, mail and telephone leave the program.
TEST_P(ExternalHandOff, OnlyWebMailAndTelephoneAreHandedOff) {
    const auto& c = GetParam();
    EXPECT_EQ(navigation_decision(c.url), c.opens ? hand_off(c.url) : cancel());
    // Passes true, for a window the user asked for; with false, web and mail addresses would be
    // cancelled too and the cases that open would fail.
    EXPECT_EQ(new_window_decision(c.url, true), c.opens ? hand_off(c.url) : cancel());
}

// "httpsx" shows that the scheme is compared as a whole and not by its beginning. The sms, ws and
// steam addresses are well formed but still cancelled: a scheme has to be one of the four that
// open here.
INSTANTIATE_TEST_SUITE_P(Schemes, ExternalHandOff,
                         testing::Values(HandOffCase{"http", "http://example.com/", true},
                                         HandOffCase{"https", "https://example.com/", true},
                                         HandOffCase{"mailto", "mailto:a@example.com", true},
                                         HandOffCase{"tel", "tel:+15551234", true},
                                         HandOffCase{"sms", "sms:+15551234", false},
                                         HandOffCase{"ws", "ws://example.com/", false},
                                         HandOffCase{"custom_app_scheme", "steam://run/1", false},
                                         HandOffCase{"https_prefix_in_another_scheme",
                                                     "httpsx://example.com/", false},
                                         HandOffCase{"not_a_url", "://", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class NewWindowDecision : public testing::TestWithParam<NavigationCase> {};

TEST_P(NewWindowDecision, LoadsStorePagesInMainAndHandsOffTheRest) {
    // The flag says that the user asked for the window; UnaskedNewWindow below covers the other
    // value.
    EXPECT_EQ(new_window_decision(GetParam().url, true), GetParam().decision);
}

// A store address gives load here, where navigation_decision would give stay, because the page has
// to be brought into the main window instead of a new one. It is loaded in canonical form: port
// 443 disappears from the /cart address. Local pages and about:blank, which stay as plain
// navigations, are cancelled as new windows.
INSTANTIATE_TEST_SUITE_P(
    Requests, NewWindowDecision,
    testing::Values(
        NavigationCase{"store_url_loads_in_main", SITE + "/products/a", load(SITE + "/products/a")},
        NavigationCase{"store_url_with_default_port_loads_canonical",
                       "https://" + HOST + ":443/cart", load(SITE + "/cart")},
        NavigationCase{"another_site_opens_outside", "https://example.com/x",
                       hand_off("https://example.com/x")},
        NavigationCase{"store_host_over_http_opens_outside", "http://" + HOST + "/x",
                       hand_off("http://" + HOST + "/x")},
        NavigationCase{"mailto_opens_outside", "mailto:a@example.com",
                       hand_off("mailto:a@example.com")},
        NavigationCase{"about_blank_does_nothing", "about:blank", cancel()},
        NavigationCase{"local_page_does_nothing", std::string(config::START_ADDRESS), cancel()},
        NavigationCase{"not_a_url_does_nothing", "no url", cancel()}),
    [](const auto& info) { return std::string(info.param.name); });

class UnaskedNewWindow : public testing::TestWithParam<NavigationCase> {};

// A new window the user did not ask for (a script's window.open, perhaps a frame's) launches
// nothing; the store's own page still loads in the window.
TEST_P(UnaskedNewWindow, LaunchesNoOtherProgram) {
    EXPECT_EQ(new_window_decision(GetParam().url, false), GetParam().decision);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, UnaskedNewWindow,
    testing::Values(NavigationCase{"another_site", "https://example.com/x", cancel()},
                    NavigationCase{"store_host_over_http", "http://" + HOST + "/x", cancel()},
                    NavigationCase{"mailto", "mailto:a@example.com", cancel()},
                    NavigationCase{"store_page", SITE + "/cart", load(SITE + "/cart")}),
    [](const auto& info) { return std::string(info.param.name); });

using Kind = NavigationStart::Kind;

// What is known about a navigation as it starts. A false from_top_document does not prove that a
// frame started it, only that the top document is not known to have done so.
struct StartCase {
    const char* name;
    std::string url;
    Kind kind;
    bool from_top_document;
    bool by_user;
    Decision decision;
};
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class NavigationStartDecision : public testing::TestWithParam<StartCase> {};

TEST_P(NavigationStartDecision, JudgesOnlyWhatIsKnownToBeTheWindowsOwn) {
    const auto& c = GetParam();
    // The braces fill NavigationStart by position. The two flags are both bool, so swapping them
    // would compile and quietly test other cases.
    EXPECT_EQ(navigation_start_decision({c.url, c.kind, c.from_top_document, c.by_user}),
              c.decision);
}

// Already canonical, query included, so hand_off(AWAY) can expect it back unchanged.
const std::string AWAY = "https://other.example/pay?x=1";

// Another web site is handed off once the top document is known to be the source, whether or not
// the user acted; otherwise it stays. Mailto and tel need all three: a link, the top document and
// the user. Changing one cancels them, as the scripted link, the link in a frame and the tel form
// show. A data address stays only as a link of the top document, clicked by the user or by a
// script. The PDF viewer's blob stays, while another site's blob is cancelled even when clicked.
INSTANTIATE_TEST_SUITE_P(
    Starts, NavigationStartDecision,
    testing::Values(
        StartCase{"top_link_to_another_site", AWAY, Kind::link, true, true, hand_off(AWAY)},
        StartCase{"top_scripted_link_click", AWAY, Kind::link, true, false, hand_off(AWAY)},
        StartCase{"top_form_to_another_site", AWAY, Kind::form, true, true, hand_off(AWAY)},
        StartCase{"top_link_to_the_store", SITE + "/cart", Kind::link, true, true, stay()},
        StartCase{"top_link_to_an_ftp_site", "ftp://other.example/", Kind::link, true, true,
                  cancel()},
        // Unreported: perhaps a frame's; a top-level one is judged at its answer.
        StartCase{"frame_link_to_another_site", AWAY, Kind::link, false, true, stay()},
        StartCase{"frame_form_to_another_site", AWAY, Kind::form, false, true, stay()},
        StartCase{"scripted_navigation_to_another_site", AWAY, Kind::other, false, false, stay()},
        // A redirect of the top-level document's load: known by the engine, not by a report.
        StartCase{"top_redirect_to_another_site", AWAY, Kind::other, true, false, hand_off(AWAY)},
        StartCase{"top_form_redirected_to_another_site", AWAY, Kind::form, true, false,
                  hand_off(AWAY)},
        StartCase{"top_redirect_to_the_store", SITE + "/cart", Kind::other, true, false, stay()},
        StartCase{"top_redirect_to_mailto", "mailto:a@example.com", Kind::link, true, false,
                  cancel()},
        StartCase{"local_http_form_of_a_frame", "http://velmora.localhost:8080/", Kind::other,
                  false, false, stay()},
        StartCase{"mailto_link_clicked_in_the_top_document", "mailto:a@example.com", Kind::link,
                  true, true, hand_off("mailto:a@example.com")},
        StartCase{"tel_link_clicked_in_the_top_document", "tel:+15551234", Kind::link, true, true,
                  hand_off("tel:+15551234")},
        StartCase{"mailto_link_clicked_by_a_script", "mailto:a@example.com", Kind::link, true,
                  false, cancel()},
        StartCase{"mailto_frame_source", "mailto:a@example.com", Kind::other, false, false,
                  cancel()},
        StartCase{"mailto_link_in_a_frame", "mailto:a@example.com", Kind::link, false, true,
                  cancel()},
        StartCase{"tel_form_of_the_top_document", "tel:+15551234", Kind::form, true, true,
                  cancel()},
        StartCase{"data_frame", "data:text/html,x", Kind::other, false, false, cancel()},
        StartCase{"data_link_in_a_frame", "data:text/csv,a", Kind::link, false, true, cancel()},
        StartCase{"data_link_of_the_top_document", "data:text/csv,a", Kind::link, true, true,
                  stay()},
        StartCase{"data_link_clicked_by_a_top_document_script", "data:text/csv,a", Kind::link, true,
                  false, stay()},
        StartCase{"data_form_of_the_top_document", "data:text/csv,a", Kind::form, true, true,
                  cancel()},
        StartCase{"pdf_viewer_save", "blob:webkit-pdfjs-viewer://pdfjs/4f1e", Kind::other, false,
                  false, stay()},
        StartCase{"blob_of_another_site", "blob:https://example.com/4f1e", Kind::link, true, true,
                  cancel()},
        StartCase{"srcdoc_frame", "about:srcdoc", Kind::other, false, false, stay()},
        StartCase{"blank_frame", "about:blank", Kind::other, false, false, stay()},
        StartCase{"local_page", std::string(config::START_ADDRESS), Kind::other, false, false,
                  stay()},
        StartCase{"not_a_url", "no url", Kind::link, true, true, cancel()}),
    [](const auto& info) { return std::string(info.param.name); });

// The referer is the one sent with a request, and window is the address the window shows. A true
// maybe is no proof that the request is the window's own, only that the referer does not rule it
// out.
struct RefererCase {
    const char* name;
    std::string referer;
    std::string window;
    bool maybe;
};
void PrintTo(const RefererCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowsRequest : public testing::TestWithParam<RefererCase> {};

TEST_P(WindowsRequest, OnlyTheWindowsOriginOrNoRefererMayBeIts) {
    const auto& c = GetParam();
    EXPECT_EQ(may_be_the_windows_request(c.referer, c.window), c.maybe);
}

// Origins are compared, not paths: a referer of /workspace matches a window at /cart, and so does
// the bare origin. An empty referer says nothing against the window and passes, but one that is
// present and does not parse is refused. The last case has equal strings and still fails, because
// about:blank has an opaque origin, which matches no other, not even that of the same address.
INSTANTIATE_TEST_SUITE_P(
    Referers, WindowsRequest,
    testing::Values(
        RefererCase{"the_windows_page", SITE + "/workspace", SITE + "/cart", true},
        RefererCase{"the_windows_origin_alone", SITE + "/", SITE + "/workspace", true},
        RefererCase{"no_referer", "", SITE + "/workspace", true},
        RefererCase{"a_frame_of_another_site", "https://other.example/frame", SITE + "/workspace",
                    false},
        RefererCase{"a_store_subdomain", "https://sub." + HOST + "/", SITE + "/workspace", false},
        RefererCase{"the_store_host_over_http", "http://" + HOST + "/", SITE + "/workspace", false},
        RefererCase{"not_a_url", "no url", SITE + "/workspace", false},
        RefererCase{"an_opaque_window", "about:blank", "about:blank", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The one asking is given as an origin without a path, the window as the full address of its page.
struct CredentialsCase {
    const char* name;
    std::string asking;
    std::string window;
    bool allowed;
};
void PrintTo(const CredentialsCase& c, std::ostream* out) {
    *out << c.name;
}

class Credentials : public testing::TestWithParam<CredentialsCase> {};

TEST_P(Credentials, OnlyTheStoreInAStorePageMayAsk) {
    EXPECT_EQ(credentials_allowed(GetParam().asking, GetParam().window), GetParam().allowed);
}

// Both sides have to be the store. A foreign frame in a store page fails on the first, the store
// framed in another site on the second, and another site asking in its own page on both, so it is
// not enough that the two match. Port 443 is the default and still counts as the store; plain http
// does not. With an empty window address there is no store page, so the answer is no.
INSTANTIATE_TEST_SUITE_P(
    Prompts, Credentials,
    testing::Values(
        CredentialsCase{"store_page", SITE, SITE + "/account", true},
        CredentialsCase{"store_with_default_port", "https://" + HOST + ":443", SITE + "/", true},
        CredentialsCase{"another_site_in_a_frame", "https://other.example", SITE + "/cart", false},
        CredentialsCase{"another_site_loading_in_the_window", "https://other.example",
                        "https://other.example/login", false},
        CredentialsCase{"store_frame_in_another_site", SITE, "https://other.example/", false},
        CredentialsCase{"store_host_over_http", "http://" + HOST, SITE + "/", false},
        CredentialsCase{"local_page", SITE, std::string(config::START_ADDRESS), false},
        CredentialsCase{"nothing_shown", SITE, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora::policy
