/*
 * Turns the engine's signals into decisions by joining remembered state with the policy functions.
 * A report comes before the navigation it explains; navigation() matches it, uses it up, and
 * records the gesture that download_started() later looks up by address. It also notes a sent
 * form, which the error decisions read through form_sent_to(). A load that was given up takes two
 * steps: load_failed() puts its address in checking_, and handshake_done() accepts an outcome for
 * that address only, unless load_started() has cleared it.
 */
#include "guard/window_guard.h"

#include "policy/load_failure.h"

#include <algorithm>

namespace velmora::guard {
namespace {

Decision stay() {
    return {Decision::Action::stay, {}};
}

// The part of an address a report and its navigation agree on: a link's without the fragment;
// a form's without query and fragment, since a GET form puts its fields in the query.
std::string_view target(std::string_view url, Kind kind) {
    // "/search?q=1#top" becomes "/search" for a form and "/search?q=1" for a link. Without a
    // marker the whole address stays. The result is a view into `url` and must not outlive it.
    const char* ends = kind == Kind::form ? "?#" : "#";
    return url.substr(0, url.find_first_of(ends));
}

// Compares ASCII letters without regard to case or locale, so "post" equals "POST"; different
// lengths never match.
bool same_method(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// A redirect of the top-level document's own load. The engine names a redirected request's
// destination on https ("document" for the top-level document, "iframe" for a frame); without
// it (a plain http address) the window's address is already the redirect's while its load goes
// on.
bool top_level_redirect(const Navigation& n) {
    // A header that is present settles it alone: "iframe" gives false even when the two addresses
    // are equal.
    if (!n.fetch_dest.empty()) return n.fetch_dest == "document";
    return n.loading && n.shown_url == n.url;
}

} // namespace

void WindowGuard::report(const Report& report) {
    if (report.kind == "entries") {
        // Entries are kept apart from report_, so they do not displace a click or submit still
        // waiting for its navigation. The kind is fixed to form because reported() compares it
        // with the navigation's.
        entries_ = Reported{Kind::form, std::string(report.url), false, std::string(report.method)};
        return;
    }
    // The earlier report goes first, so a report of an unknown kind leaves none behind.
    report_.reset();
    if (report.kind == "link" || report.kind == "form")
        report_ = Reported{report.kind == "link" ? Kind::link : Kind::form,
                           std::string(report.url),
                           report.by_user,
                           {}};
}

void WindowGuard::document_committed() {
    // gestures_ and menu_saves_ stay, since a download may still look them up after the commit;
    // checking_ is left to load_started().
    report_.reset();
    entries_.reset();
    form_sent_.reset();
}

bool WindowGuard::load_started() {
    // Read before the reset, because the caller must learn whether there is a check to stop.
    const bool checking = checking_.has_value();
    checking_.reset();
    return checking;
}

bool WindowGuard::reported(const std::optional<Reported>& report,
                           const policy::NavigationStart& start, std::string_view url) const {
    return report && report->kind == start.kind &&
           target(report->url, start.kind) == target(url, start.kind);
}

bool WindowGuard::submitted_by_script(const Navigation& n) const {
    const policy::NavigationStart start{n.url, n.kind};
    // reported() is true only when entries_ holds a value, so it has to stand before the read of
    // entries_->method.
    return n.kind == Kind::form && reported(entries_, start, n.url) &&
           same_method(n.method, entries_->method) &&
           policy::may_be_the_windows_request(n.referer, n.shown_url);
}

Decision WindowGuard::navigation(const Navigation& n) {
    // Redirects are recorded too, and this happens before any decision. The 33rd entry pushes out
    // the first, so a download from an address that old counts as having no gesture.
    gestures_.push_back({std::string(n.url), n.user_gesture});
    if (gestures_.size() > REMEMBERED_NAVIGATIONS) gestures_.pop_front();

    policy::NavigationStart start{n.url, n.kind};
    // A redirect, like a navigation of kind other, leaves both reports in place for the link or
    // form navigation still to come.
    if (n.redirect) {
        start.from_top_document = top_level_redirect(n);
    } else if (n.kind != Kind::other) {
        if (reported(report_, start, n.url)) {
            start.from_top_document = true;
            // The page's report and the engine's gesture must agree; either one alone does not
            // make the navigation the user's.
            start.by_user = report_->by_user && n.user_gesture;
        } else {
            start.from_top_document = submitted_by_script(n);
        }
        // Both go even when neither matched, so that a stale report cannot vouch for a later
        // navigation.
        report_.reset();
        entries_.reset();
    }
    // Only the top-level document's navigations change form_sent_; a frame's leave it alone. A
    // POST stores its address, a redirect that turns it into a GET clears it again, and a redirect
    // that keeps POST stores the new address.
    if (start.from_top_document)
        form_sent_ =
            !n.method.empty() && !same_method(n.method, "GET") && !same_method(n.method, "HEAD")
                ? std::optional<std::string>(n.url)
                : std::nullopt;
    return policy::navigation_start_decision(start);
}

Decision WindowGuard::new_window(std::string_view url, bool user_gesture) {
    // Both are needed: the engine's word that this was a gesture, and a click or key that no
    // earlier window has used.
    const bool gesture = user_gesture && gesture_unused_;
    Decision decision = policy::new_window_decision(url, gesture);
    // A cancelled request does not use up the gesture, so a later window.open from the same click
    // can still have it.
    if (gesture && decision.action != Decision::Action::cancel) gesture_unused_ = false;
    return decision;
}

Decision WindowGuard::answer(const Answer& a) const {
    if (!a.main_resource) return stay();
    Decision judged = policy::navigation_decision(a.url);
    // The address is judged before the status, so an address the window keeps out never gets as
    // far as the error page.
    if (judged.action != Decision::Action::stay) return judged;
    // A 404 with a body shows the server's own page; a 404 without one goes on to the failure
    // decision.
    if (a.status < 400 || a.has_body) return stay();
    return policy::load_failure_decision({.url = a.url,
                                          .reason = policy::LoadFailure::Reason::status,
                                          .status = a.status,
                                          .form = form_sent_to(a.url)});
}

Decision WindowGuard::load_failed(std::string_view url, LoadError error, bool network_available) {
    if (error == LoadError::interrupted) return {};
    Decision decision = policy::load_failure_decision(
        {.url = url, .form = form_sent_to(url), .network_available = network_available});
    // Only an error page is put off for the check; any other decision is returned at once,
    // whatever the error was.
    if (decision.action == Decision::Action::show_error && error == LoadError::given_up) {
        checking_ = std::string(url);
        return {Decision::Action::find_out_why, std::string(url)};
    }
    return decision;
}

Decision WindowGuard::handshake_done(std::string_view url, const Handshake& found) {
    // An empty checking_ equals no address, so an outcome that arrives after load_started() is
    // dropped, as is one for another address. The reset below lets each check count once.
    if (checking_ != url) return {};
    checking_.reset();
    policy::LoadFailure failure{
        .url = url, .form = form_sent_to(url), .network_available = found.network_available};
    if (found.untrusted) {
        failure.reason = policy::LoadFailure::Reason::certificate;
        failure.valid_from = found.valid_from;
        failure.valid_until = found.valid_until;
        failure.problems = found.problems;
    }
    return policy::load_failure_decision(failure);
}

Decision WindowGuard::certificate_refused(std::string_view url, std::string_view valid_from,
                                          std::string_view valid_until, unsigned problems) const {
    return policy::load_failure_decision({.url = url,
                                          .reason = policy::LoadFailure::Reason::certificate,
                                          .valid_from = valid_from,
                                          .valid_until = valid_until,
                                          .form = form_sent_to(url),
                                          .problems = problems});
}

bool WindowGuard::credentials_allowed(bool for_proxy, std::string_view asking_origin,
                                      std::string_view shown_url) const {
    return for_proxy || policy::credentials_allowed(asking_origin, shown_url);
}

MenuEntryFate WindowGuard::menu_entry(MenuEntry entry) const {
    // Without a default case, compilers that check enum coverage can point out a newly added
    // MenuEntry that is not handled here.
    switch (entry) {
    case MenuEntry::opens_a_new_window:
    case MenuEntry::saves_media:
        return MenuEntryFate::remove;
    case MenuEntry::saves_link:
        return MenuEntryFate::save_link;
    case MenuEntry::saves_image:
        return MenuEntryFate::save_image;
    case MenuEntry::other:
        break;
    }
    return MenuEntryFate::keep;
}

std::string_view WindowGuard::download_menu_label(std::string_view url,
                                                  download::Started started) const {
    // Asks with the same inputs as download_from_menu(), so the label matches what choosing the
    // item will do. Keep the two calls alike.
    const download::Decision decision =
        download::decide({.url = url, .started = started, .user_gesture = true});
    if (decision == download::Decision::refuse) return {};
    if (started == download::Started::by_image_menu) return "Save Image As\u2026";
    return decision == download::Decision::hand_off ? "Download Linked File" : "Save Link As\u2026";
}

download::Decision WindowGuard::download_from_menu(std::string_view url,
                                                   download::Started started) {
    const download::Decision decision =
        download::decide({.url = url, .started = started, .user_gesture = true});
    // Only these two outcomes start a download. An address kept for any other would stay in the
    // list and make a later page download from it pass for the menu's.
    if (decision == download::Decision::save || decision == download::Decision::ask)
        menu_saves_.emplace_back(url);
    return decision;
}

bool WindowGuard::user_gesture_for(std::string_view url) const {
    // Searches from the newest entry back, so the latest navigation to the address decides. An
    // address that is not found counts as having no gesture.
    auto found = std::ranges::find(gestures_.rbegin(), gestures_.rend(), url, &Gesture::url);
    return found != gestures_.rend() && found->user_gesture;
}

download::Decision WindowGuard::download_started(const DownloadStart& start) {
    if (auto menu = std::ranges::find(menu_saves_, start.url); menu != menu_saves_.end()) {
        // One download uses one entry: saving the same address twice stores it twice. Left in
        // place, the entry would also cover later downloads the page starts.
        menu_saves_.erase(menu);
        return download::Decision::ask;
    }
    return download::decide({start.url, download::Started::by_page, user_gesture_for(start.url),
                             start.fetch_dest == "iframe", start.referer});
}

Status go_to(std::string_view url, Platform& platform) {
    const Decision decision = policy::navigation_decision(url);
    switch (decision.action) {
    case Decision::Action::stay:
        return platform.navigate(url);
    case Decision::Action::hand_off:
        // Hands off the address the policy returned, whereas a stay loads `url` as it was passed
        // in.
        return platform.open_url(decision.url);
    default:
        return fail("the window does not go to " + std::string(url));
    }
}

} // namespace velmora::guard
