#pragma once
// The window's guard: decides what happens to every navigation, answer, failed load, new-window
// request, login prompt and download of the main window's web view. The shell reads the plain
// facts off the engine's signals (the inputs below), asks here, and carries out the decision it
// gets back; nothing of that is decided in the shell. The guard keeps what it must remember
// between signals: what the top-level document reported of its own clicks and submissions,
// whether the user's gesture started a recent navigation (for the download it may turn into),
// the context menu's saves until their download starts, and the handshake check under way.

#include "download/download_policy.h"
#include "policy/navigation.h"
#include "runtime/platform.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::guard {

using policy::Decision;
using Kind = policy::NavigationStart::Kind;

// A report of the top-level document's private world, as it sent it: `kind` "link" or "form"
// (a click or a submit event, `by_user` when the user's own), or "entries" (a form built its
// entries without a submit event: a script's form.submit(), or a `new FormData(form)`).
struct Report {
    std::string_view kind;
    std::string_view url;
    bool by_user = false;
    std::string_view method; // "entries": the form's method
};

// A navigation action of the web view as it starts, before its request is sent.
struct Navigation {
    std::string_view url;
    Kind kind = Kind::other; // a link click, a form submission, or anything else
    bool redirect = false;
    bool user_gesture = false;
    std::string_view method;     // the request's HTTP method
    std::string_view referer;    // its Referer header; empty when it has none
    std::string_view fetch_dest; // its Sec-Fetch-Dest header; empty when it has none
    bool loading = false;        // the web view is loading
    std::string_view shown_url;  // the address the web view shows
};

// An answer to a request of the web view.
struct Answer {
    std::string_view url;
    bool main_resource = false; // the top-level document's own request
    int status = 0;             // the HTTP status
    bool has_body = true;       // false when the answer says its body is empty
};

// Why a load of the top-level document failed before any answer.
enum class LoadError {
    interrupted, // the user went elsewhere, a policy decision ended it, a download took over
    given_up,    // the request was cancelled without a word of why
    failed,      // any other failure: no connection, no such host, time-out
};

// What the program's own TLS handshake with the address's server found out.
struct Handshake {
    bool untrusted = false;            // the server's certificate was refused
    std::string_view valid_from = {};  // ... with these dates, ISO 8601, may be empty
    std::string_view valid_until = {}; // likewise
    unsigned problems = 0;             // ... for these reasons (policy::CertificateProblem)
    bool network_available = true;     // the computer has a network (a route out of it)
};

// A download the web view started.
struct DownloadStart {
    std::string_view url;
    std::string_view referer;    // the request's Referer header; empty when none
    std::string_view fetch_dest; // its Sec-Fetch-Dest header; empty when none
};

// An entry the engine puts in a page's context menu, as far as the guard tells them apart.
enum class MenuEntry {
    opens_a_new_window, // "Open Link in New Window" and the image's, frame's, video's, audio's
    saves_link,         // "Download Linked File"
    saves_image,        // "Save Image As"
    saves_media,        // "Download Video", "Download Audio"
    other,
};

// What becomes of such an entry.
enum class MenuEntryFate {
    keep,
    remove,
    save_link,  // replaced by the program's own item (download_menu_label), for the link
    save_image, // ... for the image
};

class WindowGuard {
public:
    // A report of the top-level document (see Report).
    void report(const Report& report);
    // The web view committed a new top-level document: what the one before reported leads
    // nowhere now.
    void document_committed();
    // A new load of the web view started; true when a handshake check is under way, which the
    // shell stops then: what it would find out is out of date.
    bool load_started();

    // A navigation as it starts: stay (it goes on), hand_off or cancel (it does not).
    // Only the window's own are judged by where they lead (policy::navigation_start_decision):
    // the top-level document's link click or form submission it reported, its form submitted by
    // script (its entries were built for this address and method, and the request's Referer
    // names the window's origin or none), a redirect of its own load (Sec-Fetch-Dest
    // "document", or without that header, a plain http one, the address the window already shows
    // while it loads). A report is used by the next link or form navigation, and goes with it.
    Decision navigation(const Navigation& navigation);
    // The user clicked or pressed a key on the page: a gesture for one new window.
    void user_input() { gesture_unused_ = true; }
    // A page asked for a new window (policy::new_window_decision). The engine calls every
    // window.open of one click handler the user's gesture; only the first that opens something
    // (loads in the window or hands off) counts as such, the others are judged as without one.
    Decision new_window(std::string_view url, bool user_gesture);
    // An answer arrived: stay when it may be shown; the top-level document's answer from an
    // address the window keeps out is handed off or cancelled, and a store page's error status
    // without a body shows the error page. The error page of a form the top-level document sent
    // (a POST) says so (policy::LoadFailure::form), here and for a failed load.
    Decision answer(const Answer& answer) const;
    // The top-level document's load failed before any answer: nothing for an interrupted load;
    // otherwise policy::load_failure_decision (whose page tells no network on this computer
    // from a store that does not answer by `network_available`), except that a store address's
    // request given up without a reason is found out first (find_out_why): the shell runs the
    // handshake check and hands its outcome to handshake_done.
    Decision load_failed(std::string_view url, LoadError error, bool network_available);
    // The handshake check for `url` ended: the certificate's error page when it was refused,
    // else the network's; nothing once a new load made the check out of date.
    Decision handshake_done(std::string_view url, const Handshake& found);
    // The engine refused the certificate of the top-level document's address, for these
    // reasons (policy::CertificateProblem bits).
    Decision certificate_refused(std::string_view url, std::string_view valid_from,
                                 std::string_view valid_until, unsigned problems) const;
    // Whether a login prompt may show: a proxy's always (it is the user's network, not a page's);
    // a site's only when both `asking_origin` and the address the window shows, `shown_url`,
    // are the store's (policy::credentials_allowed).
    bool credentials_allowed(bool for_proxy, std::string_view asking_origin,
                             std::string_view shown_url) const;

    // A context-menu entry: none promises a second window, and none saves a video or audio
    // file; a link and an image are saved through the program's own items, which the download
    // rules judge.
    MenuEntryFate menu_entry(MenuEntry entry) const;
    // The label of the context menu's item that saves `url` in place of the engine's own, or
    // empty when the menu offers no such item.
    std::string_view download_menu_label(std::string_view url, download::Started started) const;
    // The user chose that item: save or ask (and its download then starts), hand_off or refuse.
    download::Decision download_from_menu(std::string_view url, download::Started started);
    // The web view started a download: the context menu's always asks where; a page's is
    // decided by download::decide, with the gesture of the latest navigation to its address.
    download::Decision download_started(const DownloadStart& start);

private:
    struct Reported {
        Kind kind = Kind::other;
        std::string url;
        bool by_user = false;
        std::string method;
    };
    struct Gesture {
        std::string url;
        bool user_gesture = false;
    };

    bool reported(const std::optional<Reported>& report, const policy::NavigationStart& start,
                  std::string_view url) const;
    bool submitted_by_script(const Navigation& navigation) const;
    bool user_gesture_for(std::string_view url) const;

    std::optional<Reported> report_;  // the last link click or form submission
    std::optional<Reported> entries_; // the last form entries built without a submit event
    std::deque<Gesture> gestures_;    // the latest navigations, the newest last
    std::vector<std::string> menu_saves_;
    std::optional<std::string> checking_; // the address whose handshake is under way
    // The address the top-level document sent a form to (a POST), until a new document commits:
    // its failure's error page brings the form back.
    std::optional<std::string> form_sent_;
    bool form_sent_to(std::string_view url) const { return form_sent_ == url; }
    bool gesture_unused_ = false; // no new window has used the last click or key
};

// The program's own navigation of the main window (a menu item, a page command): judged once
// here by policy::navigation_decision, then loaded as it stands, handed off, or dropped.
Status go_to(std::string_view url, Platform& platform);

// How many recent navigations the guard remembers the gesture of.
inline constexpr std::size_t REMEMBERED_NAVIGATIONS = 32;

} // namespace velmora::guard
