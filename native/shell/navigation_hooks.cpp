#include "navigation_hooks.h"

#include <string>

namespace velmora::shell {
namespace {

// WebKit hands URLs over canonical, with the scheme in lower case.
bool is_http(std::string_view url) {
    return url.starts_with("http:") || url.starts_with("https:");
}

const char* request_uri(WebKitNavigationAction* action) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    return uri ? uri : "";
}

// Navigation actions carry no main-frame flag, so an iframe's load and a scripted top-level
// navigation look alike. Decided here: everything that is not plain http(s), and http(s) link
// clicks, so that a link to another site never reaches it. Other http(s) loads (scripts, forms,
// redirects) go on and are judged when their response arrives, where the main frame is known:
// frames of other sites inside a store page, such as a payment provider's form, keep working.
bool navigation_goes_on(WebKitNavigationAction* action, Platform& platform) {
    const std::string url = request_uri(action);
    // Only ever a frame's document: left to the page.
    if (url == "about:srcdoc") return true;
    const bool link =
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    if (is_http(url) && !link) return true;
    return carry_out(policy::navigation_decision(url), platform);
}

// A new window is always refused. The decision may navigate this very web view, so it is
// carried out once the signal has returned.
void decide_new_window(std::string url, Platform& platform) {
    struct Pending {
        std::string url;
        Platform* platform;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) noexcept -> gboolean {
            auto* pending = static_cast<Pending*>(data);
            carry_out(policy::new_window_decision(pending->url), *pending->platform);
            return G_SOURCE_REMOVE;
        },
        new Pending{std::move(url), &platform},
        [](gpointer data) noexcept { delete static_cast<Pending*>(data); });
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) noexcept {
    Platform& platform = *static_cast<Platform*>(data);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        if (navigation_goes_on(action, platform))
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        decide_new_window(request_uri(action), platform);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
        const char* url =
            webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        if (carry_out(policy::navigation_decision(url ? url : ""), platform)) return FALSE;
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    }
    return FALSE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) noexcept {
    decide_new_window(request_uri(action), *static_cast<Platform*>(data));
    return nullptr; // never a second window
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                               gpointer) noexcept {
    webkit_permission_request_deny(request);
    return TRUE;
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
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &platform);
    g_signal_connect(view, "create", G_CALLBACK(on_create), &platform);
    g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), &platform);
}

} // namespace velmora::shell
