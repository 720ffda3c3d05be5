#include "navigation_hooks.h"

#include "config/asset_table.h"
#include "handshake_check.h"
#include "page_channel.h"
#include "policy/load_failure.h"
#include "request_header.h"

#include <libsoup/soup.h>

#include <optional>
#include <string>

namespace velmora::shell {
namespace {

using policy::NavigationStart;

// The private world of the top-level document's navigation reports, and its handler there.
constexpr const char* REPORTS_WORLD = "velmora-navigation";
constexpr const char* REPORTS_HANDLER = "velmoraNavigation";

// What the top-level document last reported of its own: the link it clicked or the form it
// submitted, and the last form whose entries it built (`method` set) without a submit event:
// a script's form.submit(), or a `new FormData(form)` that sends nothing.
struct Report {
    NavigationStart::Kind kind;
    std::string url;
    bool by_user;
    std::string method;
};

struct Hooks {
    Platform& platform;
    std::optional<Report> report;
    std::optional<Report> entries;
    GCancellable* check = nullptr; // the handshake that finds out why a load was given up

    ~Hooks() { stop_check(); }
    void stop_check() {
        if (!check) return;
        g_cancellable_cancel(check);
        g_clear_object(&check);
    }
};

const char* request_uri(WebKitNavigationAction* action) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    return uri ? uri : "";
}

NavigationStart::Kind kind_of(WebKitNavigationAction* action) {
    switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return NavigationStart::Kind::link;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return NavigationStart::Kind::form;
    default:
        return NavigationStart::Kind::other;
    }
}

// The part of an address a report and its navigation agree on: a link's without the fragment;
// a form's without query and fragment, since a GET form puts its fields in the query.
std::string_view target(std::string_view url, NavigationStart::Kind kind) {
    const char* ends = kind == NavigationStart::Kind::form ? "?#" : "#";
    return url.substr(0, url.find_first_of(ends));
}

bool reported(const std::optional<Report>& report, const NavigationStart& start) {
    return report && report->kind == start.kind &&
           target(report->url, start.kind) == target(start.url, start.kind);
}

std::string shown_uri(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    return uri ? uri : "";
}

// A form the top-level document submitted by script: its entries were built for this address
// and method, and the request's Referer does not name another site's document (a frame's).
bool submitted_by_script(const Hooks& hooks, const NavigationStart& start,
                         WebKitURIRequest* request, WebKitWebView* view) {
    const char* method = webkit_uri_request_get_http_method(request);
    return start.kind == NavigationStart::Kind::form && reported(hooks.entries, start) && method &&
           g_ascii_strcasecmp(method, hooks.entries->method.c_str()) == 0 &&
           policy::may_be_the_windows_request(request_header(request, "Referer"), shown_uri(view));
}

// A redirect of the top-level document's own load. The engine names a redirected request's
// destination on https (Sec-Fetch-Dest: "document" for the top-level document, "iframe" for a
// frame); without it (a plain http address) the window's address is already the redirect's
// while its load goes on.
bool top_level_redirect(WebKitURIRequest* request, std::string_view url, WebKitWebView* view) {
    const std::string destination = request_header(request, "Sec-Fetch-Dest");
    if (!destination.empty()) return destination == "document";
    return webkit_web_view_is_loading(view) && shown_uri(view) == url;
}

// A report is used by the one link or form navigation that follows it, and goes stale with it.
bool navigation_goes_on(WebKitWebView* view, WebKitNavigationAction* action, Hooks& hooks) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const std::string url = request_uri(action);
    NavigationStart start{url, kind_of(action)};
    if (webkit_navigation_action_is_redirect(action)) {
        start.from_top_document = top_level_redirect(request, url, view);
    } else if (start.kind != NavigationStart::Kind::other) {
        if (reported(hooks.report, start)) {
            start.from_top_document = true;
            start.by_user =
                hooks.report->by_user && webkit_navigation_action_is_user_gesture(action);
        } else {
            start.from_top_document = submitted_by_script(hooks, start, request, view);
        }
        hooks.report.reset();
        hooks.entries.reset();
    }
    return carry_out(policy::navigation_start_decision(start), hooks.platform);
}

// A new load makes whatever a handshake check would find out of date; a new top-level document,
// what the one before it reported: it no longer leads anywhere.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) noexcept {
    Hooks& hooks = *static_cast<Hooks*>(data);
    if (event == WEBKIT_LOAD_STARTED) hooks.stop_check();
    if (event != WEBKIT_LOAD_COMMITTED) return;
    hooks.report.reset();
    hooks.entries.reset();
}

// Carried out once the signal has returned: the decision may load in this very web view.
void carry_out_later(policy::Decision decision, Platform& platform) {
    struct Pending {
        policy::Decision decision;
        Platform* platform;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) noexcept -> gboolean {
            auto* pending = static_cast<Pending*>(data);
            carry_out(pending->decision, *pending->platform);
            return G_SOURCE_REMOVE;
        },
        new Pending{std::move(decision), &platform},
        [](gpointer data) noexcept { delete static_cast<Pending*>(data); });
}

// A new window is always refused; the decision may navigate this very web view.
void decide_new_window(WebKitNavigationAction* action, Platform& platform) {
    carry_out_later(policy::new_window_decision(request_uri(action),
                                                webkit_navigation_action_is_user_gesture(action)),
                    platform);
}

// An HTTP error status whose answer says it has no body: the engine would show a blank page.
bool empty_error_answer(WebKitURIResponse* response) {
    if (webkit_uri_response_get_status_code(response) < 400) return false;
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    return headers && soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
           soup_message_headers_get_content_length(headers) == 0;
}

// The answer of the top-level document's own request: where the main frame is known at last.
// An address the window keeps out is cancelled and handed off; a store page's error answer
// without a body gives way to the error page.
gboolean decide_response(WebKitPolicyDecision* decision, Platform& platform) {
    auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision))
        return FALSE;
    const char* uri =
        webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response_decision));
    const std::string url = uri ? uri : "";
    policy::Decision judged = policy::navigation_decision(url);
    if (judged.action == policy::Decision::Action::stay) {
        WebKitURIResponse* response =
            webkit_response_policy_decision_get_response(response_decision);
        if (!empty_error_answer(response)) return FALSE;
        const int status = static_cast<int>(webkit_uri_response_get_status_code(response));
        judged = policy::load_failure_decision(
            {url, policy::LoadFailure::Reason::status, status, {}, {}});
    }
    webkit_policy_decision_ignore(decision);
    carry_out_later(std::move(judged), platform);
    return TRUE;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) noexcept {
    Hooks& hooks = *static_cast<Hooks*>(data);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        if (navigation_goes_on(view, action, hooks))
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        decide_new_window(action, hooks.platform);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return decide_response(decision, hooks.platform);
    }
    return FALSE;
}

// Loads that stop for a reason of their own: the user went elsewhere, a policy decision (this
// program's own cancel, an address the engine refuses) or a download took over. Nothing is shown
// for them and the window stays on its page.
bool interrupted(const GError* error) {
    return g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
           error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR ||
           error->domain == WEBKIT_DOWNLOAD_ERROR;
}

// The web view opens a connection to a top-level address ahead of its request, and its request
// takes over that connection while it is still being opened. When the early connection's own
// check refuses the server's certificate, it gives itself up and the request fails as
// G_IO_ERROR_CANCELLED, without the certificate error. Such a failure says nothing of its
// reason, so a handshake of the program's own finds it out: a refused certificate gives the
// certificate's error page, anything else the network's (whose page goes on once the store
// answers).
void find_out_why(const std::string& url, Hooks& hooks) {
    hooks.stop_check();
    hooks.check = g_cancellable_new();
    check_handshake(url, hooks.check, [&hooks, url](const HandshakeOutcome& outcome) {
        g_clear_object(&hooks.check);
        policy::LoadFailure failure{url, policy::LoadFailure::Reason::network, 0, {}, {}};
        if (outcome.kind == HandshakeOutcome::Kind::untrusted) {
            failure.reason = policy::LoadFailure::Reason::certificate;
            failure.valid_from = outcome.dates.valid_from;
            failure.valid_until = outcome.dates.valid_until;
        }
        carry_out(policy::load_failure_decision(failure), hooks.platform);
    });
}

// The top-level document's load failed before any answer: handed off when the window keeps
// the address out, the error page for a store address; never the engine's own error page.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                        gpointer data) noexcept {
    if (!uri || !error || interrupted(error)) return TRUE;
    Hooks& hooks = *static_cast<Hooks*>(data);
    policy::Decision decision =
        policy::load_failure_decision({uri, policy::LoadFailure::Reason::network, 0, {}, {}});
    if (decision.action == policy::Decision::Action::load &&
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        find_out_why(uri, hooks);
    else
        carry_out(decision, hooks.platform);
    return TRUE;
}

// No way past a certificate error: the store's gives the error page, with the certificate's
// dates; another site's goes to the default handler.
gboolean on_tls_error(WebKitWebView*, gchar* uri, GTlsCertificate* certificate,
                      GTlsCertificateFlags, gpointer data) noexcept {
    if (!uri) return TRUE;
    const CertificateDates dates = certificate_dates(certificate);
    carry_out(policy::load_failure_decision({uri, policy::LoadFailure::Reason::certificate, 0,
                                             dates.valid_from, dates.valid_until}),
              static_cast<Hooks*>(data)->platform);
    return TRUE;
}

// Only the store's own top-level document may ask for credentials in the window.
gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request,
                         gpointer) noexcept {
    if (webkit_authentication_request_is_for_proxy(request)) return FALSE;
    std::string asking;
    if (WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request)) {
        gchar* text = webkit_security_origin_to_string(origin);
        asking = text ? text : "";
        g_free(text);
        webkit_security_origin_unref(origin);
    }
    if (policy::credentials_allowed(asking, shown_uri(view))) return FALSE;
    // Without credentials the load goes on to the site's own refusal, judged like any answer.
    webkit_authentication_request_authenticate(request, nullptr);
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) noexcept {
    decide_new_window(action, static_cast<Hooks*>(data)->platform);
    return nullptr; // never a second window
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                               gpointer) noexcept {
    webkit_permission_request_deny(request);
    return TRUE;
}

std::string string_member(JSCValue* object, const char* name) {
    std::string text;
    JSCValue* value = jsc_value_object_get_property(object, name);
    if (value && jsc_value_is_string(value)) {
        gchar* s = jsc_value_to_string(value);
        text = s ? s : "";
        g_free(s);
    }
    if (value) g_object_unref(value);
    return text;
}

// {kind: "link" | "form", url, byUser} or {kind: "entries", url, method} from the top-level
// document's private world.
void on_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) noexcept {
    Hooks& hooks = *static_cast<Hooks*>(data);
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    if (!message || !jsc_value_is_object(message)) return;
    const std::string kind = string_member(message, "kind");
    if (kind == "entries") {
        hooks.entries = Report{NavigationStart::Kind::form, string_member(message, "url"), false,
                               string_member(message, "method")};
        return;
    }
    hooks.report.reset();
    JSCValue* by_user = jsc_value_object_get_property(message, "byUser");
    const bool user = by_user && jsc_value_is_boolean(by_user) && jsc_value_to_boolean(by_user);
    if (by_user) g_object_unref(by_user);
    if (kind == "link" || kind == "form")
        hooks.report =
            Report{kind == "link" ? NavigationStart::Kind::link : NavigationStart::Kind::form,
                   string_member(message, "url"),
                   user,
                   {}};
}

void add_report_script(WebKitUserContentManager* content, Hooks* hooks) {
    g_signal_connect(content, (std::string("script-message-received::") + REPORTS_HANDLER).c_str(),
                     G_CALLBACK(on_report), hooks);
    webkit_user_content_manager_register_script_message_handler_in_world(content, REPORTS_HANDLER,
                                                                         REPORTS_WORLD);
    add_document_start_script(content, config::NAVIGATION_REPORTS_SCRIPT, REPORTS_WORLD);
}

} // namespace

bool carry_out(const policy::Decision& decision, Platform& platform) {
    using Action = policy::Decision::Action;
    switch (decision.action) {
    case Action::stay:
        return true;
    case Action::load:
        (void)platform.navigate(decision.url);
        return false;
    case Action::hand_off:
        (void)platform.open_url(decision.url);
        return false;
    case Action::cancel:
        return false;
    }
    return false;
}

void connect_navigation_hooks(WebKitWebView* view, Platform& platform) {
    auto* hooks = new Hooks{platform, std::nullopt, std::nullopt};
    // Freed with the web view, whose signals are its only users.
    g_object_set_data_full(G_OBJECT(view), "velmora-navigation-hooks", hooks,
                           [](gpointer data) noexcept { delete static_cast<Hooks*>(data); });
    add_report_script(webkit_web_view_get_user_content_manager(view), hooks);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), hooks);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), hooks);
    g_signal_connect(view, "create", G_CALLBACK(on_create), hooks);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), hooks);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_error), hooks);
    g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), nullptr);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
}

} // namespace velmora::shell
