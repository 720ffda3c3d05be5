/*
 * Feeds WindowGuard the signals a browser window would send and checks what it decides: let a load
 * go on, load an address in the window, hand it to another program, cancel it or show an error
 * page. The guard keeps state between calls, such as the page's last report, an unspent click, a
 * posted form, a handshake check under way and recent navigations, so most cases are sequences of
 * steps run in order on a fresh guard. Small builders make the steps, and run() turns each into
 * the matching guard call. Later parts cover downloads, the context menu and go_to, which acts on
 * a fake platform instead of a window.
 */
#include "guard/window_guard.h"

#include "../support/fake_platform.h"
#include "../support/print_decision.h"
#include "config/addresses.h"
#include "config/site.h"
#include "config/urls.h"
#include "policy/load_failure.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace velmora::guard {
namespace {

using Action = Decision::Action;

// Held as std::string so that the cases can build addresses with +. The constants of this file are
// initialised from top to bottom, so SITE has to stand above those made from it, such as
// STORE_PAGE and INVOICE.
const std::string SITE(config::SITE);
// Lets the cases build addresses that are close to the store's but differ in scheme, port or
// subdomain.
const std::string HOST(config::SITE_HOST);
// The store page the window shows while the cases below happen.
const std::string STORE_PAGE = SITE + "/workspace";
// Ends in the question mark, so the expected queries start directly with their first field,
// reason.
const std::string ERROR_PAGE = std::string(config::LOCAL_ROOT) + "error.html?";

Decision stay() {
    return {Action::stay, {}};
}
Decision load(std::string url) {
    return {Action::load, std::move(url)};
}
Decision hand_off(std::string url) {
    return {Action::hand_off, std::move(url)};
}
Decision cancel() {
    return {Action::cancel, {}};
}
Decision show_error(std::string query) {
    return {Action::show_error, ERROR_PAGE + query};
}
// The decision for a store load that was given up: no page yet, but a handshake check whose
// outcome comes back through handshake_done.
Decision find_out_why(std::string url) {
    return {Action::find_out_why, std::move(url)};
}
// The store's address as the error page's query carries it.
std::string encoded(std::string_view path) {
    // Encodes the colon and slashes only, which is enough for the plain paths used here: "/cart"
    // becomes https%3A%2F%2F, the host, then %2Fcart. A path with a space or a question mark would
    // need more.
    std::string text = "https%3A%2F%2F" + HOST;
    for (char c : path)
        text += c == '/' ? std::string("%2F") : std::string(1, c);
    return text;
}

// What the shell hands the guard, with the strings the guard's inputs only point to.
struct ReportStep {
    std::string kind, url;
    // Tells a real click from one made by a script. It matters for links to other programs, such
    // as mailto, which a script's click must not open.
    bool by_user = false;
    // Filled for "entries" reports only, where it is compared with the method of the form
    // navigation that follows.
    std::string method;
};
struct NavigationStep {
    std::string url;
    // A step left at its defaults is a plain GET load from the store page without a user gesture,
    // as a script or a frame's src makes it.
    Kind kind = Kind::other;
    bool redirect = false, user_gesture = false;
    // An empty fetch_dest means the request names no destination. For a redirect the guard then
    // has to go by loading and shown_url instead.
    std::string method = "GET", referer = STORE_PAGE, fetch_dest;
    bool loading = false;
    std::string shown_url = STORE_PAGE;
};
// A new document has replaced the one before, so the reports and the posted form of the old page
// no longer count.
struct Committed {};
struct Input {}; // the user clicked or pressed a key on the page
struct NewWindowStep {
    std::string url;
    // The engine's own view of the gesture. It is not enough to open another site: the guard must
    // also have been told of a click or key through an Input step.
    bool user_gesture = false;
};
using Step = std::variant<ReportStep, NavigationStep, Committed, Input, NewWindowStep>;

// The top-level document's reports.
ReportStep clicked(std::string url, bool by_user = true) {
    // The method stays empty, since a link or form report is matched by kind and address.
    return {"link", std::move(url), by_user, {}};
}
ReportStep submitted(std::string url, bool by_user = true) {
    return {"form", std::move(url), by_user, {}};
}
ReportStep entries(std::string url, std::string method) {
    // Entries say that the page built a form's data, whether or not anybody clicked, so by_user is
    // false. This is what makes a form submitted by script recognisable as the window's own.
    return {"entries", std::move(url), false, std::move(method)};
}
// Navigation actions, sent from the store page unless the referer says otherwise.
NavigationStep link(std::string url, bool user_gesture = true) {
    NavigationStep n;
    n.url = std::move(url);
    n.kind = Kind::link;
    n.user_gesture = user_gesture;
    return n;
}
NavigationStep form(std::string url, std::string method, bool user_gesture,
                    std::string referer = STORE_PAGE) {
    // Starts from a link to take over the address and gesture, then changes what differs for a
    // form. An empty referer stands for a request that sends none.
    NavigationStep n = link(std::move(url), user_gesture);
    n.kind = Kind::form;
    n.method = std::move(method);
    n.referer = std::move(referer);
    return n;
}
// A load that is no link or form: a frame's src, a script's location.href.
NavigationStep other(std::string url, std::string referer = STORE_PAGE) {
    NavigationStep n;
    n.url = std::move(url);
    n.referer = std::move(referer);
    return n;
}
// A redirect on https, whose request names its destination.
NavigationStep redirect(std::string url, std::string fetch_dest) {
    // The method stays GET, as after a 302 or 303 that turns a POST into a plain load. A case that
    // needs a POST kept through a 307 sets the method itself.
    NavigationStep n = other(std::move(url));
    n.redirect = true;
    n.fetch_dest = std::move(fetch_dest);
    return n;
}
// A redirect on plain http: no destination; the window may show it already while it loads.
NavigationStep http_redirect(std::string url, bool loading, std::string shown) {
    NavigationStep n = other(std::move(url));
    n.redirect = true;
    // The window's own redirect is recognised by both values together: it is still loading, and it
    // shows the redirect's address already. With either one missing the redirect is taken for a
    // frame's and goes on.
    n.loading = loading;
    n.shown_url = std::move(shown);
    return n;
}
NewWindowStep new_window(std::string url, bool user_gesture) {
    return {std::move(url), user_gesture};
}

// Runs one step; what the guard decided, for the steps it decides.
std::optional<Decision> run(WindowGuard& guard, const Step& step) {
    // Reports only change what the guard remembers. Their effect shows in the decision on a later
    // navigation, so they add nothing to the list of decisions.
    if (auto* r = std::get_if<ReportStep>(&step)) {
        guard.report({r->kind, r->url, r->by_user, r->method});
        return std::nullopt;
    }
    // The strings stay in the step, which outlives the call, so the guard's input can point into
    // them.
    if (auto* n = std::get_if<NavigationStep>(&step))
        return guard.navigation({n->url, n->kind, n->redirect, n->user_gesture, n->method,
                                 n->referer, n->fetch_dest, n->loading, n->shown_url});
    if (auto* w = std::get_if<NewWindowStep>(&step))
        return guard.new_window(w->url, w->user_gesture);
    // Arms the guard with one click, which the next window that is opened uses up.
    if (std::holds_alternative<Input>(step)) {
        guard.user_input();
        return std::nullopt;
    }
    // Committed is the one alternative left here. A new kind of step needs its own branch above,
    // or it would count as a new document.
    guard.document_committed();
    return std::nullopt;
}

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    // A case with one navigation too many or too few fails on the length of this list, even if the
    // decisions it has are right.
    std::vector<Decision> decisions; // of the navigation and new-window steps, in order
};
// googletest finds this by argument-dependent lookup, so it has to be in the namespace of the case
// type. A failing case then shows its name instead of the bytes of the struct.
void PrintTo(const SequenceCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<Decision> decisions_of(const std::vector<Step>& steps) {
    // One guard for the whole sequence, so that earlier steps can affect later ones, and a new one
    // for each case, so that nothing carries over between cases.
    WindowGuard guard;
    std::vector<Decision> got;
    for (const Step& step : steps)
        if (auto decision = run(guard, step)) got.push_back(std::move(*decision));
    return got;
}

// Both addresses are the store's own, so the first request stays in the window; the other site
// comes up only in the redirect that follows. A 307 repeats the POST at the new address, which is
// why it has to be handed off before that request is sent.
const std::string REDIRECT_307 = SITE + "/__redirect?code=307&to=https%3A%2F%2Fother.test%2Fpay";
const std::string REDIRECT_302 = SITE + "/__redirect?code=302&to=https%3A%2F%2Fother.test%2Fx";

// What a store page, or its frame of another site, sends where: the window's own forms and
// redirects to other sites are handed off before their request, frames go on. Each case is one
// of the program's own (native/tests/program/test_navigation.py, SentElsewhere), as the engine's
// signals bring it.
class SentElsewhere : public testing::TestWithParam<SequenceCase> {};

TEST_P(SentElsewhere, HandsOffTheWindowsOwnAndLetsFramesGoOn) {
    EXPECT_EQ(decisions_of(GetParam().steps), GetParam().decisions);
}

// A form sent by script has no click report, so its entries are what mark it as the window's own.
// They match a GET form although its navigation has gained a query: "/search" agrees with
// "/search?q=a+b". A form into a frame comes without entries and goes on. In the last case the
// missing referer would let the entries count, but the new document has dropped them already.
INSTANTIATE_TEST_SUITE_P(
    ProgramCases, SentElsewhere,
    testing::Values(
        SequenceCase{"script_submitted_post_to_another_site",
                     {entries("https://other.test/pay", "post"),
                      form("https://other.test/pay", "POST", false)},
                     {hand_off("https://other.test/pay")}},
        SequenceCase{"script_submitted_get_to_another_site",
                     {entries("https://other.test/search", "get"),
                      form("https://other.test/search?q=a+b", "GET", false)},
                     {hand_off("https://other.test/search?q=a+b")}},
        SequenceCase{"store_post_answered_with_307_to_another_site",
                     {submitted(REDIRECT_307), form(REDIRECT_307, "POST", true),
                      redirect("https://other.test/pay", "document")},
                     {stay(), hand_off("https://other.test/pay")}},
        SequenceCase{"store_post_answered_with_307_to_another_site_over_http",
                     {submitted(REDIRECT_307), form(REDIRECT_307, "POST", true),
                      http_redirect("http://other.test/pay", true, "http://other.test/pay")},
                     {stay(), hand_off("http://other.test/pay")}},
        SequenceCase{"store_link_redirected_to_another_site",
                     {clicked(REDIRECT_302), link(REDIRECT_302),
                      redirect("https://other.test/x", "document")},
                     {stay(), hand_off("https://other.test/x")}},
        SequenceCase{"store_post_answered_with_303_to_a_store_page",
                     {submitted(SITE + "/__redirect?code=303&to=%2Fcart"),
                      form(SITE + "/__redirect?code=303&to=%2Fcart", "POST", true),
                      redirect(SITE + "/cart", "document")},
                     {stay(), stay()}},
        SequenceCase{"frame_posts_and_is_redirected_inside_itself",
                     {other("https://other.test/frame"),
                      form("https://other.test/__redirect?code=307&to=%2Fnext", "POST", false,
                           "https://other.test/frame"),
                      redirect("https://other.test/next", "iframe")},
                     {stay(), stay(), stay()}},
        // The form targets a frame: the top-level document reports no entries of it.
        SequenceCase{"store_form_submitted_by_script_into_its_frame",
                     {form("https://other.test/pay", "POST", false)},
                     {stay()}},
        SequenceCase{"store_link_into_its_frame", {link("https://other.test/side")}, {stay()}},
        SequenceCase{"frame_posts_where_the_store_built_entries_for",
                     {entries("https://other.test/acs", "post"), other("https://other.test/poster"),
                      form("https://other.test/acs", "POST", false, "https://other.test/poster")},
                     {stay(), stay()}},
        SequenceCase{
            "frame_window_open_without_a_click",
            {other("https://other.test/frame"), new_window("https://other.test/popup", false)},
            {stay(), cancel()}},
        SequenceCase{"store_window_open_of_another_site_without_a_click",
                     {new_window("https://other.test/popup", false)},
                     {cancel()}},
        SequenceCase{"frame_link_to_a_new_window_clicked",
                     {other("https://other.test/frame"), Input{},
                      new_window("https://other.test/secure", true)},
                     {stay(), hand_off("https://other.test/secure")}},
        SequenceCase{"frame_window_open_on_a_click",
                     {other("https://other.test/frame"), Input{},
                      new_window("https://other.test/secure", true)},
                     {stay(), hand_off("https://other.test/secure")}},
        // Only the page that built them can have sent them; its next page's frame has not.
        SequenceCase{"a_frame_without_referer_posts_where_the_page_before_built_entries_for",
                     {entries("https://other.test/acs", "post"), other(SITE + "/cart"), Committed{},
                      other("https://other.test/poster"),
                      form("https://other.test/acs", "POST", false, "")},
                     {stay(), stay(), stay()}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where links and window.open lead from a store page (native/tests/program/test_navigation.py,
// Navigation): a clicked link is reported first, then its navigation starts.
class ClickedOnTheStorePage : public testing::TestWithParam<SequenceCase> {};

TEST_P(ClickedOnTheStorePage, LoadsHandsOffOrCancels) {
    EXPECT_EQ(decisions_of(GetParam().steps), GetParam().decisions);
}

// Two steps but one decision, since the report gives none. The order matters: the guard can only
// tell that the navigation is the window's own if the report came before it.
SequenceCase clicked_link(const char* name, const std::string& url, Decision decision) {
    return {name, {clicked(url), link(url)}, {std::move(decision)}};
}

// A link is judged by the exact origin: port 443 is still the store, while http or a subdomain is
// not. For new windows the click is a budget of one. In one_click_opens_one_window the first
// address takes it, the second is cancelled, the store page loads in the window even without it,
// and the next Input allows one more. A store page uses up the click as well, but a refused window
// such as about:blank leaves it for the next.
INSTANTIATE_TEST_SUITE_P(
    ProgramCases, ClickedOnTheStorePage,
    testing::Values(
        clicked_link("store_link_loads_in_the_window", SITE + "/cart", stay()),
        clicked_link("store_link_with_port_443_is_the_store",
                     "https://" + HOST + ":443/account/orders", stay()),
        clicked_link("other_site_link_goes_to_the_browser", "https://other.test/elsewhere?a=1",
                     hand_off("https://other.test/elsewhere?a=1")),
        clicked_link("store_host_over_http_goes_to_the_browser", "http://" + HOST + "/cart",
                     hand_off("http://" + HOST + "/cart")),
        clicked_link("store_subdomain_goes_to_the_browser", "https://sub." + HOST + "/x",
                     hand_off("https://sub." + HOST + "/x")),
        clicked_link("mailto_goes_to_the_mail_handler",
                     "mailto:parts@store.test?subject=Order%2012",
                     hand_off("mailto:parts@store.test?subject=Order%2012")),
        clicked_link("tel_goes_to_the_telephony_handler", "tel:+15551234567",
                     hand_off("tel:+15551234567")),
        clicked_link("blob_url_of_the_store_loads_in_the_window", "blob:" + SITE + "/5b1c0e2a",
                     stay()),
        clicked_link("about_blank_proceeds", "about:blank", stay()),
        clicked_link("about_blank_with_a_fragment_is_cancelled", "about:blank#x", cancel()),
        clicked_link("ftp_url_is_cancelled_and_not_handed_on", "ftp://other.test/file", cancel()),
        // The engine itself shows no top-level data: document; with `download` it is a
        // download, which the guard judges when it starts.
        clicked_link("data_link_goes_on_to_the_engine", "data:text/html,<p>x", stay()),
        SequenceCase{"blank_target_store_link_loads_in_the_window",
                     {Input{}, new_window(SITE + "/workspace/requests", true)},
                     {load(SITE + "/workspace/requests")}},
        SequenceCase{"window_open_of_a_store_url_loads_it_in_the_window",
                     {Input{}, new_window(SITE + "/cart", true)},
                     {load(SITE + "/cart")}},
        SequenceCase{"window_open_of_another_site_opens_the_browser",
                     {Input{}, new_window("https://other.test/popup", true)},
                     {hand_off("https://other.test/popup")}},
        // One click, one window: twenty window.open calls in one click handler are all the
        // user's gesture to the engine, and hand one address to the browser.
        SequenceCase{"one_click_opens_one_window",
                     {Input{}, new_window("https://other.test/a", true),
                      new_window("https://other.test/b", true), new_window(SITE + "/cart", true),
                      Input{}, new_window("https://other.test/c", true)},
                     {hand_off("https://other.test/a"), cancel(), load(SITE + "/cart"),
                      hand_off("https://other.test/c")}},
        SequenceCase{
            "a_store_window_uses_the_click_too",
            {Input{}, new_window(SITE + "/cart", true), new_window("https://other.test/a", true)},
            {load(SITE + "/cart"), cancel()}},
        SequenceCase{
            "a_refused_window_leaves_the_click",
            {Input{}, new_window("about:blank", true), new_window("https://other.test/a", true)},
            {cancel(), hand_off("https://other.test/a")}},
        SequenceCase{"a_gesture_without_a_click_or_key_opens_nothing",
                     {new_window("https://other.test/a", true)},
                     {cancel()}},
        SequenceCase{"window_open_of_about_blank_does_nothing",
                     {Input{}, new_window("about:blank", true)},
                     {cancel()}}),
    [](const auto& info) { return std::string(info.param.name); });

// What makes a navigation the window's own, and what keeps one that is not from counting.
class WhoseNavigation : public testing::TestWithParam<SequenceCase> {};

// A navigation that matches no report is taken for a frame's and stays, even if it leads to
// another site. That is why stay() for other.test in these cases means "not the window's own"
// rather than "allowed in the window".
TEST_P(WhoseNavigation, OnlyTheWindowsOwnIsJudgedByWhereItLeads) {
    EXPECT_EQ(decisions_of(GetParam().steps), GetParam().decisions);
}

// A click report has to agree with the navigation in kind and address, leaving out the fragment
// and, for a GET form, the query. It is used up by the first link or form that follows, whether
// that matches or not: after a click on /a, a link to /b makes a later link to /a stay. Entries
// are compared by method too, ignoring case, and by referer, which may be missing but must not be
// another site's. They also go with the first form navigation, matching or not.
INSTANTIATE_TEST_SUITE_P(
    Rules, WhoseNavigation,
    testing::Values(
        SequenceCase{"a_report_counts_for_one_navigation",
                     {clicked("https://other.test/a"), link("https://other.test/a"),
                      link("https://other.test/a")},
                     {hand_off("https://other.test/a"), stay()}},
        SequenceCase{"a_report_of_another_address_does_not_count",
                     {clicked(SITE + "/cart"), link("https://other.test/a")},
                     {stay()}},
        SequenceCase{"a_report_goes_stale_with_a_navigation_it_does_not_match",
                     {clicked("https://other.test/a"), link("https://other.test/b"),
                      link("https://other.test/a")},
                     {stay(), stay()}},
        SequenceCase{"a_link_report_does_not_count_for_a_form",
                     {clicked("https://other.test/a"), form("https://other.test/a", "GET", true)},
                     {stay()}},
        SequenceCase{"a_new_document_drops_what_the_one_before_reported",
                     {clicked("https://other.test/a"), Committed{}, link("https://other.test/a")},
                     {stay()}},
        SequenceCase{"a_load_that_is_no_link_or_form_keeps_the_report",
                     {clicked("https://other.test/a"), other("https://other.test/frame"),
                      link("https://other.test/a")},
                     {stay(), hand_off("https://other.test/a")}},
        SequenceCase{"a_link_agrees_with_its_report_without_the_fragment",
                     {clicked("https://other.test/a#top"), link("https://other.test/a#end")},
                     {hand_off("https://other.test/a#end")}},
        SequenceCase{"a_get_form_agrees_with_its_report_without_the_query",
                     {submitted("https://other.test/search"),
                      form("https://other.test/search?q=1", "GET", true)},
                     {hand_off("https://other.test/search?q=1")}},
        SequenceCase{"a_link_does_not_agree_with_its_report_without_the_query",
                     {clicked("https://other.test/search"), link("https://other.test/search?q=1")},
                     {stay()}},
        SequenceCase{"an_unknown_report_drops_the_last_click",
                     {clicked("https://other.test/a"),
                      ReportStep{"hover", "https://other.test/a", false, ""},
                      link("https://other.test/a")},
                     {stay()}},
        SequenceCase{"entries_keep_the_last_click",
                     {clicked("https://other.test/a"), entries("https://other.test/acs", "post"),
                      link("https://other.test/a")},
                     {hand_off("https://other.test/a")}},
        SequenceCase{"entries_match_the_method_in_any_case",
                     {entries("https://other.test/acs", "POST"),
                      form("https://other.test/acs", "post", false)},
                     {hand_off("https://other.test/acs")}},
        SequenceCase{"entries_of_another_method_do_not_count",
                     {entries("https://other.test/acs", "get"),
                      form("https://other.test/acs", "POST", false)},
                     {stay()}},
        SequenceCase{"entries_count_for_a_request_without_referer",
                     {entries("https://other.test/acs", "post"),
                      form("https://other.test/acs", "POST", false, "")},
                     {hand_off("https://other.test/acs")}},
        SequenceCase{"entries_count_for_a_referer_of_the_windows_origin",
                     {entries("https://other.test/acs", "post"),
                      form("https://other.test/acs", "POST", false, SITE + "/")},
                     {hand_off("https://other.test/acs")}},
        SequenceCase{"entries_go_with_the_next_form_navigation",
                     {entries("https://other.test/acs", "post"),
                      form("https://other.test/acs", "POST", false, "https://other.test/x"),
                      form("https://other.test/acs", "POST", false)},
                     {stay(), stay()}},
        SequenceCase{"a_redirect_into_a_frame_goes_on",
                     {redirect("https://other.test/x", "iframe")},
                     {stay()}},
        SequenceCase{"an_http_redirect_the_window_does_not_show_goes_on",
                     {http_redirect("http://other.test/x", true, STORE_PAGE)},
                     {stay()}},
        SequenceCase{"an_http_redirect_shown_once_loading_ended_goes_on",
                     {http_redirect("http://other.test/x", false, "http://other.test/x")},
                     {stay()}}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program is launched only for the top-level document's link that the user clicked.
class HandOffToAnotherProgram : public testing::TestWithParam<SequenceCase> {};

// For mailto and the like the rule is stricter than for web pages. A form or a redirect to another
// site is handed off, but here it is cancelled.
TEST_P(HandOffToAnotherProgram, NeedsTheUsersClickInTheWindow) {
    EXPECT_EQ(decisions_of(GetParam().steps), GetParam().decisions);
}

// An address the window can't load itself, so the choice is between starting another program and
// cancelling.
const std::string MAIL = "mailto:parts@store.test";

// Three things have to come together: a link report, marked as the user's, and the engine's
// gesture on the navigation. Leaving out one of them gives cancel(). A frame's link to mail is
// cancelled too, not left to go on as a frame's web link would be, whereas about:srcdoc is
// ordinary frame content and stays.
INSTANTIATE_TEST_SUITE_P(
    Rules, HandOffToAnotherProgram,
    testing::Values(
        SequenceCase{"clicked_by_the_user", {clicked(MAIL), link(MAIL)}, {hand_off(MAIL)}},
        SequenceCase{"clicked_by_a_script", {clicked(MAIL, false), link(MAIL)}, {cancel()}},
        SequenceCase{"reported_but_without_the_engines_gesture",
                     {clicked(MAIL), link(MAIL, false)},
                     {cancel()}},
        SequenceCase{"a_frames_link", {link(MAIL)}, {cancel()}},
        SequenceCase{"a_form_to_mail", {submitted(MAIL), form(MAIL, "GET", true)}, {cancel()}},
        SequenceCase{"a_redirect_to_mail", {redirect(MAIL, "document")}, {cancel()}},
        SequenceCase{"a_frame_about_srcdoc", {other("about:srcdoc")}, {stay()}}),
    [](const auto& info) { return std::string(info.param.name); });

struct AnswerCase {
    const char* name;
    std::string url;
    // True for the document of the window itself, false for a frame's. Only the former can be
    // handed off or replaced by an error page.
    bool main_resource;
    int status;
    // Tells whether the server sent something to show. An error status with a page of its own is
    // left as it is.
    bool has_body;
    Decision decision;
};
void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class Answers : public testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, ShowHandOffOrGiveWayToTheErrorPage) {
    const AnswerCase& c = GetParam();
    // An answer is judged here with no navigation before it, so the outcome rests on these four
    // values alone. A posted form before it would add form=1 to the error page's query.
    WindowGuard guard;
    EXPECT_EQ(guard.answer({c.url, c.main_resource, c.status, c.has_body}), c.decision);
}

// Without a body, 399 still stays while 404 gives the error page, and a 301 without one is normal.
// Another site's document is handed off whatever its status, so the error page is kept for the
// store. A frame's answer stays in both cases, even a 500 without a body.
INSTANTIATE_TEST_SUITE_P(
    Rules, Answers,
    testing::Values(
        AnswerCase{"store_page", SITE + "/cart", true, 200, true, stay()},
        AnswerCase{"store_error_with_its_own_page", SITE + "/cart", true, 404, true, stay()},
        AnswerCase{"store_error_without_a_body", SITE + "/cart", true, 404, false,
                   show_error("reason=status&address=" + encoded("/cart") + "&status=404")},
        AnswerCase{"store_server_error_without_a_body", SITE + "/", true, 503, false,
                   show_error("reason=status&address=" + encoded("/") + "&status=503")},
        AnswerCase{"store_redirect_without_a_body", SITE + "/old", true, 301, false, stay()},
        AnswerCase{"store_answer_399_without_a_body", SITE + "/x", true, 399, false, stay()},
        AnswerCase{"another_sites_document", "https://other.test/login", true, 200, true,
                   hand_off("https://other.test/login")},
        AnswerCase{"another_sites_error_without_a_body", "https://other.test/x", true, 500, false,
                   hand_off("https://other.test/x")},
        AnswerCase{"store_host_over_http", "http://" + HOST + "/cart", true, 200, true,
                   hand_off("http://" + HOST + "/cart")},
        AnswerCase{"a_frames_document_of_another_site", "https://other.test/frame", false, 200,
                   true, stay()},
        AnswerCase{"a_frames_error_without_a_body", SITE + "/frame", false, 500, false, stay()},
        AnswerCase{"the_local_pages", std::string(config::START_ADDRESS), true, 200, true, stay()},
        AnswerCase{"an_address_of_no_scheme_the_window_knows", "ftp://other.test/f", true, 200,
                   true, cancel()}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailedLoadCase {
    const char* name;
    std::string url;
    LoadError error;
    Decision decision;
    // Stands last with a default, so that a case has to mention the network only when it is down.
    bool network_available = true;
};
void PrintTo(const FailedLoadCase& c, std::ostream* out) {
    *out << c.name;
}

class FailedLoads : public testing::TestWithParam<FailedLoadCase> {};

TEST_P(FailedLoads, ShowNothingTheErrorPageOrFindOutWhy) {
    const FailedLoadCase& c = GetParam();
    WindowGuard guard;
    // A fresh guard has seen no form, so the expected queries here carry no form=1.
    EXPECT_EQ(guard.load_failed(c.url, c.error, c.network_available), c.decision);
}

// An interrupted load shows nothing, whichever site it was for. For the store, failed gives the
// error page at once, with reason offline or no-answer depending on the network, while given_up
// first asks for a handshake check. Another site is handed off in both cases without a check. A
// local page that fails is cancelled and doesn't lead to the error page, which is a local page
// itself.
INSTANTIATE_TEST_SUITE_P(
    Rules, FailedLoads,
    testing::Values(
        FailedLoadCase{"store_interrupted", SITE + "/cart", LoadError::interrupted, cancel()},
        FailedLoadCase{"store_unreachable", SITE + "/cart", LoadError::failed,
                       show_error("reason=no-answer&address=" + encoded("/cart"))},
        FailedLoadCase{"store_unreachable_without_a_network", SITE + "/cart", LoadError::failed,
                       show_error("reason=offline&address=" + encoded("/cart")), false},
        FailedLoadCase{"store_given_up_is_found_out", SITE + "/cart", LoadError::given_up,
                       find_out_why(SITE + "/cart")},
        FailedLoadCase{"another_site_unreachable", "https://other.test/", LoadError::failed,
                       hand_off("https://other.test/")},
        FailedLoadCase{"another_site_given_up", "https://other.test/", LoadError::given_up,
                       hand_off("https://other.test/")},
        FailedLoadCase{"another_site_interrupted", "https://other.test/", LoadError::interrupted,
                       cancel()},
        FailedLoadCase{"store_host_over_http_given_up", "http://" + HOST + "/", LoadError::given_up,
                       hand_off("http://" + HOST + "/")},
        FailedLoadCase{"a_local_page", std::string(config::START_ADDRESS), LoadError::failed,
                       cancel()},
        FailedLoadCase{"a_local_page_given_up", std::string(config::START_ADDRESS),
                       LoadError::given_up, cancel()}),
    [](const auto& info) { return std::string(info.param.name); });

// A form the top-level document sent (a POST) that fails gets an error page that brings the
// form back (form=1); anything else gets the plain one, which loads the address again.
struct FormCase {
    const char* name;
    std::vector<Step> steps; // before the failure of REQUESTS
    // Whether the error page's query is expected to end in form=1.
    bool form;
};
void PrintTo(const FormCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string REQUESTS = SITE + "/workspace/requests";

class FailedForms : public testing::TestWithParam<FormCase> {};

TEST_P(FailedForms, BringTheFormBackRatherThanLoadItsAddress) {
    const FormCase& c = GetParam();
    // The two queries differ in their reason, and the status one also carries the number. form=1
    // comes after these fields in both, so it can simply be appended.
    const std::string network = "reason=no-answer&address=" + encoded("/workspace/requests");
    const std::string status =
        "reason=status&address=" + encoded("/workspace/requests") + "&status=503";
    const std::string form = c.form ? "&form=1" : "";
    {
        // The same guard is asked twice on purpose: a failed load must not make it forget the
        // posted form, or the answer judged after it would lose form=1.
        WindowGuard guard;
        for (const Step& step : c.steps)
            run(guard, step);
        EXPECT_EQ(guard.load_failed(REQUESTS, LoadError::failed, true), show_error(network + form));
        EXPECT_EQ(guard.answer({REQUESTS, true, 503, false}), show_error(status + form));
    }
    {
        WindowGuard guard; // a request given up: the handshake check tells the network's
        for (const Step& step : c.steps)
            run(guard, step);
        // Has to come first and succeed, because handshake_done shows an error page only for an
        // address whose check is under way. The form must be remembered across the wait for its
        // outcome.
        ASSERT_EQ(guard.load_failed(REQUESTS, LoadError::given_up, true), find_out_why(REQUESTS));
        // An empty outcome means no refused certificate and a network that is available, hence the
        // reason no-answer.
        EXPECT_EQ(guard.handshake_done(REQUESTS, {}), show_error(network + form));
    }
}

// The form counts when the last request of the window's own was a POST to exactly the address that
// fails. A 307 carries the POST on to the new address, a 303 turns it into a GET and ends it. A
// committed document ends it too, since the answer has been shown. A frame's POST has no report
// from the top-level document and so doesn't count, although it goes to the same address.
INSTANTIATE_TEST_SUITE_P(
    Rules, FailedForms,
    testing::Values(
        FormCase{"posted_by_the_user", {submitted(REQUESTS), form(REQUESTS, "POST", true)}, true},
        FormCase{
            "posted_by_script", {entries(REQUESTS, "post"), form(REQUESTS, "POST", false)}, true},
        FormCase{"kept_a_post_through_a_307",
                 {submitted(SITE + "/old"), form(SITE + "/old", "POST", true),
                  [] {
                      // Built in a lambda called on the spot, because redirect() gives a GET and
                      // the method has to be changed inside the list of steps.
                      NavigationStep n = redirect(REQUESTS, "document");
                      n.method = "POST";
                      return n;
                  }()},
                 true},
        FormCase{"a_get_form", {submitted(REQUESTS), form(REQUESTS, "GET", true)}, false},
        FormCase{"a_post_answered_with_a_303_to_a_page",
                 {submitted(SITE + "/send"), form(SITE + "/send", "POST", true),
                  redirect(REQUESTS, "document")},
                 false},
        FormCase{"a_post_whose_answer_was_shown",
                 {submitted(REQUESTS), form(REQUESTS, "POST", true), Committed{}},
                 false},
        FormCase{"a_frames_post", {form(REQUESTS, "POST", true, SITE + "/frame")}, false},
        FormCase{"a_post_to_another_address",
                 {submitted(SITE + "/cart"), form(SITE + "/cart", "POST", true)},
                 false},
        FormCase{"a_link", {clicked(REQUESTS), link(REQUESTS)}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HandshakeCheck, ARefusedCertificateShowsTheCertificatesErrorPage) {
    WindowGuard guard;
    ASSERT_EQ(guard.load_failed(SITE + "/", LoadError::given_up, true), find_out_why(SITE + "/"));
    // The outcome carries the refusal, the start and end of validity, and the problem. The empty
    // end leaves no field in the query, and the colons of the start are encoded as %3A.
    EXPECT_EQ(guard.handshake_done(SITE + "/",
                                   {true, "2026-03-01T00:00:00Z", "", policy::unknown_issuer}),
              show_error("reason=certificate&address=" + encoded("/") +
                         "&problem=unknown-issuer&from=2026-03-01T00%3A00%3A00Z"));
}

TEST(HandshakeCheck, AnyOtherOutcomeShowsTheNetworksErrorPage) {
    WindowGuard guard;
    // Starts the check; without it the first outcome would be cancelled like the second.
    ASSERT_EQ(guard.load_failed(SITE + "/", LoadError::given_up, true), find_out_why(SITE + "/"));
    EXPECT_EQ(guard.handshake_done(SITE + "/", {}),
              show_error("reason=no-answer&address=" + encoded("/")));
    // It was told once; a second word of the same check comes too late.
    EXPECT_EQ(guard.handshake_done(SITE + "/", {}), cancel());
}

TEST(HandshakeCheck, ANewLoadStopsTheCheckAndItsOutcomeShowsNothing) {
    WindowGuard guard;
    // The return value tells whether there was a check to stop, so that the caller knows if it has
    // one to end.
    EXPECT_FALSE(guard.load_started()) << "no check under way";
    ASSERT_EQ(guard.load_failed(SITE + "/", LoadError::given_up, true), find_out_why(SITE + "/"));
    // The first new load ends the check, so the same call right after it finds none and returns
    // false.
    EXPECT_TRUE(guard.load_started());
    EXPECT_FALSE(guard.load_started());
    // Even a refused certificate shows nothing now: an error page for the old load would replace
    // the page that the new one brings.
    EXPECT_EQ(guard.handshake_done(SITE + "/", {true, {}, {}}), cancel());
}

TEST(HandshakeCheck, OnlyTheLatestFailuresCheckCounts) {
    WindowGuard guard;
    // Two failures in a row without a load_started between them. The second takes the place of the
    // first as the one whose outcome is awaited.
    ASSERT_EQ(guard.load_failed(SITE + "/a", LoadError::given_up, true), find_out_why(SITE + "/a"));
    ASSERT_EQ(guard.load_failed(SITE + "/b", LoadError::given_up, true), find_out_why(SITE + "/b"));
    // The late outcome for /a is dropped by its address and leaves the check of /b under way,
    // which the next expectation relies on.
    EXPECT_EQ(guard.handshake_done(SITE + "/a", {}), cancel());
    // The network's state comes with the outcome here, so it can have changed since load_failed
    // was told it was available.
    EXPECT_EQ(guard.handshake_done(SITE + "/b", {.network_available = false}),
              show_error("reason=offline&address=" + encoded("/b")));
}

TEST(CertificateRefused, TheStoresShowsTheErrorPageAndAnotherSitesIsHandedOff) {
    // Constant, since this decision neither uses up nor changes what the guard remembers. The
    // certificate was refused outright, so no load_failed and no check come before it.
    const WindowGuard guard;
    EXPECT_EQ(
        guard.certificate_refused(SITE + "/cart", "", "2027-01-01T00:00:00Z", policy::expired),
        show_error("reason=certificate&address=" + encoded("/cart") +
                   "&problem=expired&until=2027-01-01T00%3A00%3A00Z"));
    // For another site the dates and the problem play no part: the address is handed off and
    // nothing of them is shown.
    EXPECT_EQ(guard.certificate_refused("https://other.test/", "", "", 0),
              hand_off("https://other.test/"));
}

TEST(Credentials, OnlyTheStoresOwnDocumentOrAProxyMayAsk) {
    const WindowGuard guard;
    // The first argument marks a proxy. For a server both addresses must be the store's, the one
    // that asks and the page it asks for, so changing either one gives false.
    EXPECT_TRUE(guard.credentials_allowed(false, SITE, STORE_PAGE));
    EXPECT_FALSE(guard.credentials_allowed(false, "https://other.test", STORE_PAGE));
    EXPECT_FALSE(guard.credentials_allowed(false, SITE, "https://other.test/login"));
    // A proxy stands between the window and any site, so neither the empty origin nor the other
    // site's page counts against it.
    EXPECT_TRUE(guard.credentials_allowed(true, "", "https://other.test/login"));
}

// Downloads: what the navigations before them and the context menu make of them.
struct DownloadStep {
    std::string url;
    // Together with fetch_dest it says where the download came from. The defaults describe one
    // started by the store page itself, and cases about a frame replace both.
    std::string referer = STORE_PAGE;
    std::string fetch_dest = "document";
};
struct MenuStep {
    std::string url;
    // The kind of entry matters for other sites: an image may still be saved, a link's file goes
    // to the browser.
    download::Started started = download::Started::by_link_menu;
};
using DownloadSequenceStep = std::variant<NavigationStep, DownloadStep, MenuStep>;

struct DownloadCase {
    const char* name;
    std::vector<DownloadSequenceStep> steps;
    // Navigation steps add nothing here, and a menu step followed by its download adds two: the
    // answer to the menu and the one to the download it starts.
    std::vector<download::Decision> decisions; // of the download and menu steps, in order
};
void PrintTo(const DownloadCase& c, std::ostream* out) {
    *out << c.name;
}

class Downloads : public testing::TestWithParam<DownloadCase> {};

TEST_P(Downloads, TakeTheGestureOfTheirNavigation) {
    WindowGuard guard;
    std::vector<download::Decision> got;
    for (const auto& step : GetParam().steps) {
        if (auto* n = std::get_if<NavigationStep>(&step))
            (void)run(guard, *n);
        else if (auto* d = std::get_if<DownloadStep>(&step))
            got.push_back(guard.download_started({d->url, d->referer, d->fetch_dest}));
        else if (auto* m = std::get_if<MenuStep>(&step))
            got.push_back(guard.download_from_menu(m->url, m->started));
    }
    EXPECT_EQ(got, GetParam().decisions);
}

constexpr auto SAVE = download::Decision::save, ASK = download::Decision::ask,
               HAND_OFF = download::Decision::hand_off, REFUSE = download::Decision::refuse;
const std::string INVOICE = SITE + "/files/invoice-1042.pdf";
const std::string BROCHURE = "https://other.test/brochure.pdf";
const std::string CSV = "data:text/csv,a%2Cb";

// Builds a sequence that pushes the first step out of the guard's memory, whatever size that has,
// by putting as many other navigations between it and the last step as the guard remembers.
std::vector<DownloadSequenceStep> many_navigations(DownloadSequenceStep first,
                                                   DownloadSequenceStep last) {
    std::vector<DownloadSequenceStep> steps{std::move(first)};
    // The numbered store addresses differ from the file's, so none of them can be taken for its
    // navigation.
    for (std::size_t i = 0; i < REMEMBERED_NAVIGATIONS; ++i)
        steps.push_back(other(SITE + "/page/" + std::to_string(i)));
    steps.push_back(std::move(last));
    return steps;
}

// A store file started by the store page is saved without a gesture. A gesture is needed for a
// data: address, another site's file, or a store file started by another site's frame. The latest
// navigation to an address counts, so a click followed by a load without a gesture is refused. A
// choice in the menu serves one download: after it the same file asks once and is then saved as
// usual. Where the menu hands the link off, a download that still starts is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Downloads,
    testing::Values(
        DownloadCase{"store_file_clicked_is_saved", {link(INVOICE), DownloadStep{INVOICE}}, {SAVE}},
        DownloadCase{"store_file_of_a_form_answer_is_saved", {DownloadStep{INVOICE}}, {SAVE}},
        DownloadCase{"data_export_clicked_is_saved", {link(CSV), DownloadStep{CSV}}, {SAVE}},
        DownloadCase{"data_export_by_script_alone_is_refused",
                     {link(CSV, false), DownloadStep{CSV}},
                     {REFUSE}},
        DownloadCase{
            "store_blob_export_is_saved", {DownloadStep{"blob:" + SITE + "/5b1c0e2a"}}, {SAVE}},
        DownloadCase{"pdf_viewers_save_is_saved",
                     {DownloadStep{std::string(download::PDF_VIEWER_BLOB) + "1f2e"}},
                     {SAVE}},
        DownloadCase{"another_sites_file_clicked_goes_to_the_browser",
                     {link(BROCHURE), DownloadStep{BROCHURE, "https://other.test/", "iframe"}},
                     {HAND_OFF}},
        DownloadCase{"another_sites_file_unasked_is_refused",
                     {other(BROCHURE), DownloadStep{BROCHURE, "https://other.test/", "iframe"}},
                     {REFUSE}},
        DownloadCase{"a_frame_of_another_site_on_its_own_downloads_nothing",
                     {other("https://other.test/ad"),
                      DownloadStep{SITE + "/files/a.csv", "https://other.test/ad", "iframe"}},
                     {REFUSE}},
        DownloadCase{"a_click_in_a_frame_of_another_site_saves_a_store_file",
                     {link(SITE + "/files/a.csv"),
                      DownloadStep{SITE + "/files/a.csv", "https://other.test/ad", "iframe"}},
                     {SAVE}},
        DownloadCase{"the_latest_navigation_to_the_address_counts",
                     {link(BROCHURE), other(BROCHURE), DownloadStep{BROCHURE}},
                     {REFUSE}},
        DownloadCase{"a_gesture_is_remembered_for_a_while",
                     {link(BROCHURE), other(SITE + "/cart"), DownloadStep{BROCHURE}},
                     {HAND_OFF}},
        DownloadCase{"a_gesture_too_long_ago_is_forgotten",
                     many_navigations(link(BROCHURE), DownloadStep{BROCHURE}),
                     {REFUSE}},
        DownloadCase{
            "save_link_as_asks_where", {MenuStep{INVOICE}, DownloadStep{INVOICE}}, {ASK, ASK}},
        DownloadCase{"the_menus_save_asks_once",
                     {MenuStep{INVOICE}, DownloadStep{INVOICE}, DownloadStep{INVOICE}},
                     {ASK, ASK, SAVE}},
        DownloadCase{"save_image_as_of_another_site_asks_where",
                     {MenuStep{"https://cdn.other.test/p.png", download::Started::by_image_menu},
                      DownloadStep{"https://cdn.other.test/p.png"}},
                     {ASK, ASK}},
        DownloadCase{"download_linked_file_of_another_site_goes_to_the_browser",
                     {MenuStep{BROCHURE}, DownloadStep{BROCHURE}},
                     {HAND_OFF, REFUSE}},
        DownloadCase{
            "the_menu_saves_nothing_of_an_ftp_link", {MenuStep{"ftp://other.test/f"}}, {REFUSE}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContextMenu, NoEntryOpensASecondWindowOrSavesMediaAndSavesAreTheProgramsOwn) {
    const WindowGuard guard;
    // Each entry is mapped without regard to the link or image it is for. Whether that address can
    // be saved is decided later, by download_from_menu.
    const std::vector<std::pair<MenuEntry, MenuEntryFate>> cases = {
        {MenuEntry::opens_a_new_window, MenuEntryFate::remove},
        {MenuEntry::saves_media, MenuEntryFate::remove},
        {MenuEntry::saves_link, MenuEntryFate::save_link},
        {MenuEntry::saves_image, MenuEntryFate::save_image},
        {MenuEntry::other, MenuEntryFate::keep},
    };
    // Streams the entry as a number, so a failure says which one of the table it was.
    for (const auto& [entry, fate] : cases)
        EXPECT_EQ(guard.menu_entry(entry), fate) << static_cast<int>(entry);
}

struct MenuLabelCase {
    const char* name;
    std::string url;
    download::Started started;
    // Empty for an address that the menu refuses to save, such as an ftp link.
    std::string label;
};
void PrintTo(const MenuLabelCase& c, std::ostream* out) {
    *out << c.name;
}

class DownloadMenuLabel : public testing::TestWithParam<MenuLabelCase> {};

TEST_P(DownloadMenuLabel, SaysWhatTheItemDoes) {
    const MenuLabelCase& c = GetParam();
    // A fresh guard is enough: the label depends on the address and the kind of entry, not on what
    // happened on the page before.
    EXPECT_EQ(WindowGuard().download_menu_label(c.url, c.started), c.label);
}

// The labels follow the decisions that download_from_menu gives for the same addresses: "As" with
// an ellipsis where it asks for a place, "Download Linked File" where the browser takes over, and
// no label where it refuses.
INSTANTIATE_TEST_SUITE_P(
    Items, DownloadMenuLabel,
    testing::Values(
        MenuLabelCase{"store_link", INVOICE, download::Started::by_link_menu, "Save Link As\u2026"},
        MenuLabelCase{"another_sites_link", BROCHURE, download::Started::by_link_menu,
                      "Download Linked File"},
        MenuLabelCase{"an_image", "https://cdn.other.test/p.png", download::Started::by_image_menu,
                      "Save Image As\u2026"},
        MenuLabelCase{"a_data_link", CSV, download::Started::by_link_menu, "Save Link As\u2026"},
        MenuLabelCase{"an_ftp_link", "ftp://other.test/f", download::Started::by_link_menu, ""},
        MenuLabelCase{"an_ftp_image", "ftp://other.test/p.png", download::Started::by_image_menu,
                      ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct GoToCase {
    const char* name;
    std::string url;
    // The complete log expected after the call, so an extra navigation or a second opened address
    // fails the case too.
    fake::EventLog events;
    bool ok;
};
void PrintTo(const GoToCase& c, std::ostream* out) {
    *out << c.name;
}

class GoTo : public testing::TestWithParam<GoToCase> {};

// The program's own navigations are judged once, before the window loads them as they stand.
TEST_P(GoTo, LoadsHandsOffOrRefusesTheProgramsOwnNavigation) {
    const GoToCase& c = GetParam();
    fake::FakePlatform platform;
    // go_to needs a window to load into, and without this the store and local cases would fail as
    // in the test for a window that is gone.
    platform.open_main(STORE_PAGE);
    // Checked together with the log, so a refused address has to return an error and also leave
    // the platform untouched.
    EXPECT_EQ(go_to(c.url, platform).has_value(), c.ok);
    EXPECT_EQ(platform.log, c.events);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, GoTo,
    testing::Values(
        GoToCase{"store_page", SITE + "/cart", {{fake::Op::navigate, SITE + "/cart", {}}}, true},
        GoToCase{"local_page",
                 config::offline_url().href(),
                 {{fake::Op::navigate, config::offline_url().href(), {}}},
                 true},
        GoToCase{"another_site",
                 "https://EXAMPLE.com/a",
                 {{fake::Op::open_url, "https://example.com/a", {}}},
                 true},
        GoToCase{"an_address_the_window_keeps_out", "file:///etc/passwd", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GoTo, FailsWhenTheWindowIsGone) {
    // No main window is opened on this platform, so even a store page that would otherwise load
    // has to come back as an error.
    fake::FakePlatform platform;
    EXPECT_FALSE(go_to(SITE + "/cart", platform));
}

} // namespace
} // namespace velmora::guard
