#include "navigation_hooks.h"

#include "config/asset_table.h"
#include "handshake_check.h"
#include "page_channel.h"
#include "policy/load_failure.h"
#include "request_header.h"
#include "runtime/log.h"

#include <libsoup/soup.h>

#include <string>

namespace velmora::shell {
namespace {

using policy::Decision;

// The core names a certificate's problems with GIO's own bits.
constexpr bool same_bit(policy::CertificateProblem problem, GTlsCertificateFlags flag) {
    return static_cast<unsigned>(problem) == static_cast<unsigned>(flag);
}
static_assert(same_bit(policy::unknown_issuer, G_TLS_CERTIFICATE_UNKNOWN_CA) &&
              same_bit(policy::other_name, G_TLS_CERTIFICATE_BAD_IDENTITY) &&
              same_bit(policy::not_yet_valid, G_TLS_CERTIFICATE_NOT_ACTIVATED) &&
              same_bit(policy::expired, G_TLS_CERTIFICATE_EXPIRED) &&
              same_bit(policy::revoked, G_TLS_CERTIFICATE_REVOKED) &&
              same_bit(policy::insecure, G_TLS_CERTIFICATE_INSECURE) &&
              same_bit(policy::unverifiable, G_TLS_CERTIFICATE_GENERIC_ERROR));

// Whether the computer has a network at all: a route out of it.
bool network_available() {
    return g_network_monitor_get_network_available(g_network_monitor_get_default());
}

// The private world of the top-level document's navigation reports, and its handler there.
constexpr const char* REPORTS_WORLD = "velmora-navigation";
constexpr const char* REPORTS_HANDLER = "velmoraNavigation";

struct Hooks {
    guard::WindowGuard& guard;
    Platform& platform;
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

guard::Kind kind_of(WebKitNavigationAction* action) {
    switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return guard::Kind::link;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return guard::Kind::form;
    default:
        return guard::Kind::other;
    }
}

std::string shown_uri(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    return uri ? uri : "";
}

// The guard's decision on a navigation action, from what the action and the web view say.
Decision judge_navigation(WebKitWebView* view, WebKitNavigationAction* action, Hooks& hooks) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* method = webkit_uri_request_get_http_method(request);
    const std::string referer = request_header(request, "Referer"),
                      destination = request_header(request, "Sec-Fetch-Dest"),
                      shown = shown_uri(view);
    return hooks.guard.navigation(
        {.url = request_uri(action),
         .kind = kind_of(action),
         .redirect = webkit_navigation_action_is_redirect(action) != 0,
         .user_gesture = webkit_navigation_action_is_user_gesture(action) != 0,
         .method = method ? method : "",
         .referer = referer,
         .fetch_dest = destination,
         .loading = webkit_web_view_is_loading(view) != 0,
         .shown_url = shown});
}

// A new load, and a new top-level document, change what the guard keeps.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) noexcept {
    Hooks& hooks = *static_cast<Hooks*>(data);
    if (event == WEBKIT_LOAD_STARTED && hooks.guard.load_started()) hooks.stop_check();
    if (event == WEBKIT_LOAD_COMMITTED) hooks.guard.document_committed();
}

// Carried out once the signal has returned: the decision may load in this very web view.
void carry_out_later(Decision decision, Platform& platform) {
    struct Pending {
        Decision decision;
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
void decide_new_window(WebKitNavigationAction* action, Hooks& hooks) {
    carry_out_later(hooks.guard.new_window(request_uri(action),
                                           webkit_navigation_action_is_user_gesture(action) != 0),
                    hooks.platform);
}

// Whether the answer may have a body: only one that says its length is 0 has none.
bool has_body(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    return !(headers &&
             soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
             soup_message_headers_get_content_length(headers) == 0);
}

// An answer is shown unless the guard decides otherwise; then it is ignored, and the decision
// carried out once the signal has returned.
gboolean decide_response(WebKitPolicyDecision* decision, Hooks& hooks) {
    auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const char* uri =
        webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response_decision));
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
    Decision judged = hooks.guard.answer(
        {.url = uri ? uri : "",
         .main_resource =
             webkit_response_policy_decision_is_main_frame_main_resource(response_decision) != 0,
         .status = static_cast<int>(webkit_uri_response_get_status_code(response)),
         .has_body = has_body(response)});
    if (judged.action == Decision::Action::stay) return FALSE;
    webkit_policy_decision_ignore(decision);
    carry_out_later(std::move(judged), hooks.platform);
    return TRUE;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) noexcept {
    Hooks& hooks = *static_cast<Hooks*>(data);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        if (carry_out(judge_navigation(view, action, hooks), hooks.platform))
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        decide_new_window(action, hooks);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return decide_response(decision, hooks);
    }
    return FALSE;
}

// What the engine's error says of why a load failed: a load that stopped for a reason of its
// own (the user went elsewhere, a policy decision, an address the engine refuses, a download
// took over); a request given up without a reason; any other failure.
guard::LoadError error_class(const GError* error) {
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR ||
        error->domain == WEBKIT_DOWNLOAD_ERROR)
        return guard::LoadError::interrupted;
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return guard::LoadError::given_up;
    return guard::LoadError::failed;
}

// The web view opens a connection to a top-level address ahead of its request, and its request
// takes over that connection while it is still being opened. When the early connection's own
// check refuses the server's certificate, it gives itself up and the request fails as
// G_IO_ERROR_CANCELLED, without the certificate error. Such a failure says nothing of its
// reason, so a handshake of the program's own finds it out, and the guard decides on what it
// found.
void find_out_why(const std::string& url, Hooks& hooks) {
    hooks.stop_check();
    hooks.check = g_cancellable_new();
    check_handshake(url, hooks.check, [&hooks, url](const HandshakeOutcome& outcome) {
        g_clear_object(&hooks.check);
        carry_out(hooks.guard.handshake_done(
                      url, {.untrusted = outcome.kind == HandshakeOutcome::Kind::untrusted,
                            .valid_from = outcome.dates.valid_from,
                            .valid_until = outcome.dates.valid_until,
                            .problems = outcome.problems,
                            .network_available = network_available()}),
                  hooks.platform);
    });
}

// The top-level document's load failed before any answer; never the engine's own error page.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                        gpointer data) noexcept {
    if (!uri || !error) return TRUE;
    Hooks& hooks = *static_cast<Hooks*>(data);
    const Decision decision = hooks.guard.load_failed(uri, error_class(error), network_available());
    if (decision.action == Decision::Action::find_out_why)
        find_out_why(decision.url, hooks);
    else
        carry_out(decision, hooks.platform);
    return TRUE;
}

// No way past a certificate error: the guard decides what shows instead.
gboolean on_tls_error(WebKitWebView*, gchar* uri, GTlsCertificate* certificate,
                      GTlsCertificateFlags problems, gpointer data) noexcept {
    if (!uri) return TRUE;
    Hooks& hooks = *static_cast<Hooks*>(data);
    const CertificateDates dates = certificate_dates(certificate);
    carry_out(hooks.guard.certificate_refused(uri, dates.valid_from, dates.valid_until, problems),
              hooks.platform);
    return TRUE;
}

// Only the store's own top-level document may ask for credentials in the window.
gboolean on_authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request,
                         gpointer data) noexcept {
    std::string asking;
    if (WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request)) {
        gchar* text = webkit_security_origin_to_string(origin);
        asking = text ? text : "";
        g_free(text);
        webkit_security_origin_unref(origin);
    }
    if (static_cast<Hooks*>(data)->guard.credentials_allowed(
            webkit_authentication_request_is_for_proxy(request) != 0, asking, shown_uri(view)))
        return FALSE;
    // Without credentials the load goes on to the site's own refusal, judged like any answer.
    webkit_authentication_request_authenticate(request, nullptr);
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) noexcept {
    decide_new_window(action, *static_cast<Hooks*>(data));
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

// {kind, url, byUser, method} from the top-level document's private world, for the guard.
void on_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) noexcept {
    Hooks& hooks = *static_cast<Hooks*>(data);
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    if (!message || !jsc_value_is_object(message)) return;
    JSCValue* by_user = jsc_value_object_get_property(message, "byUser");
    const bool user = by_user && jsc_value_is_boolean(by_user) && jsc_value_to_boolean(by_user);
    if (by_user) g_object_unref(by_user);
    const std::string kind = string_member(message, "kind"), url = string_member(message, "url"),
                      method = string_member(message, "method");
    hooks.guard.report({.kind = kind, .url = url, .by_user = user, .method = method});
}

void add_report_script(WebKitUserContentManager* content, Hooks* hooks) {
    g_signal_connect(content, (std::string("script-message-received::") + REPORTS_HANDLER).c_str(),
                     G_CALLBACK(on_report), hooks);
    webkit_user_content_manager_register_script_message_handler_in_world(content, REPORTS_HANDLER,
                                                                         REPORTS_WORLD);
    add_document_start_script(content, config::NAVIGATION_REPORTS_SCRIPT, REPORTS_WORLD);
}

} // namespace

bool carry_out(const Decision& decision, Platform& platform) {
    using Action = Decision::Action;
    switch (decision.action) {
    case Action::stay:
        return true;
    case Action::load:
    case Action::show_error:
        log_failure(platform, "the load of " + decision.url, platform.navigate(decision.url));
        return false;
    case Action::hand_off:
        log_failure(platform, "the hand-off of " + decision.url, platform.open_url(decision.url));
        return false;
    case Action::cancel:
    case Action::find_out_why: // only a failed load is found out (on_load_failed)
        return false;
    }
    return false;
}

void connect_navigation_hooks(WebKitWebView* view, guard::WindowGuard& guard, Platform& platform) {
    auto* hooks = new Hooks{guard, platform};
    // Freed with the web view, whose signals are its only users.
    g_object_set_data_full(G_OBJECT(view), "velmora-navigation-hooks", hooks,
                           [](gpointer data) noexcept { delete static_cast<Hooks*>(data); });
    add_report_script(webkit_web_view_get_user_content_manager(view), hooks);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), hooks);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), hooks);
    g_signal_connect(view, "create", G_CALLBACK(on_create), hooks);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), hooks);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_error), hooks);
    g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), hooks);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
    // The user's clicks and keys on the page: each is a gesture for one new window.
    for (const char* input : {"button-press-event", "key-press-event"})
        g_signal_connect(view, input,
                         G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) noexcept -> gboolean {
                             static_cast<Hooks*>(data)->guard.user_input();
                             return FALSE;
                         }),
                         hooks);
}

} // namespace velmora::shell
