#include "main_window.h"

#include "config/addresses.h"
#include "config/asset_table.h"
#include "config/identity.h"
#include "embedded.h"
#include "local_scheme.h"
#include "menu_bar.h"
#include "policy/navigation.h"
#include "window_state_keeper.h"

#include <string>

namespace velmora::shell {
namespace {

constexpr int INNER_WIDTH = 1280, INNER_HEIGHT = 840;
constexpr int MIN_INNER_WIDTH = 900, MIN_INNER_HEIGHT = 600;
// The private script world of the command channel, and the handler's name in it.
constexpr const char* CHANNEL_WORLD = "velmora-shell";
constexpr const char* CHANNEL_HANDLER = "velmora";

void add_script(WebKitUserContentManager* content, std::string_view source, const char* world) {
    const std::string text(source);
    WebKitUserScript* script =
        world
            ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)
            : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

void set_icon(GtkWindow* window) {
    if (ICON_PNG.empty()) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return;
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(ICON_PNG.data()),
                                ICON_PNG.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader))
            gtk_window_set_icon(window, icon);
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
}

std::string string_property(JSCValue* object, const char* name, bool& ok) {
    JSCValue* value = jsc_value_object_get_property(object, name);
    std::string text;
    if (value && jsc_value_is_string(value)) {
        char* s = jsc_value_to_string(value);
        text = s;
        g_free(s);
    } else {
        ok = false;
    }
    if (value) g_object_unref(value);
    return text;
}

// WebKit hands URLs over canonical, with the scheme in lower case.
bool is_http(std::string_view url) {
    return url.starts_with("http:") || url.starts_with("https:");
}

} // namespace

MainWindow::MainWindow(Options options) : options_(std::move(options)) {}

MainWindow::~MainWindow() {
    if (window_) {
        g_signal_handlers_disconnect_by_data(window_, this);
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
}

Result<std::unique_ptr<MainWindow>> MainWindow::create(Options options) {
    std::unique_ptr<MainWindow> window(new MainWindow(std::move(options)));
    if (auto built = window->build(); !built) return fail(built.error());
    return window;
}

Status MainWindow::build() {
    // The web view's own storage, out of the way of the data directory's files.
    const std::string data_dir = options_.web_data_dir.string(),
                      cache_dir = options_.web_cache_dir.string();
    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                        "base-cache-directory", cache_dir.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    if (!context) return fail("the web context could not be created");
    register_local_scheme(context);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    g_signal_connect(
        content, (std::string("script-message-with-reply-received::") + CHANNEL_HANDLER).c_str(),
        G_CALLBACK(on_page_call), this);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            content, CHANNEL_HANDLER, CHANNEL_WORLD)) {
        g_object_unref(content);
        g_object_unref(context);
        return fail("the page-command channel could not be registered");
    }
    add_script(content, PRIVATE_WORLD_JS, CHANNEL_WORLD);
    add_script(content, ENTRY_POINT_JS, nullptr);
    add_script(content, config::BRIDGE_SCRIPT, nullptr);

    WebKitSettings* settings = webkit_settings_new();
    // So that window.open() without a user gesture reaches the new-window decision too.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                         "user-content-manager", content, "settings", settings,
                                         nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    g_object_unref(context);
    if (!view_) return fail("the web view could not be created");

    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view_, "permission-request", G_CALLBACK(on_permission_request), this);
    gtk_widget_set_size_request(GTK_WIDGET(view_), MIN_INNER_WIDTH, MIN_INNER_HEIGHT);
    gtk_widget_set_hexpand(GTK_WIDGET(view_), TRUE);
    gtk_widget_set_vexpand(GTK_WIDGET(view_), TRUE);

    window_ = GTK_WINDOW(gtk_application_window_new(options_.application));
    if (!window_) return fail("the window could not be created");
    gtk_window_set_title(window_, std::string(config::PRODUCT_NAME).c_str());
    set_icon(window_);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    int menu_height = 0;
    if (options_.menu) {
        GtkWidget* bar = options_.menu->widget();
        gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
        gtk_window_add_accel_group(window_, options_.menu->accel_group());
        gtk_widget_get_preferred_height(bar, nullptr, &menu_height);
    }
    gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(view_), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);

    webkit_web_view_load_uri(view_, std::string(config::START_ADDRESS).c_str());

    if (options_.state_file) {
        state_keeper_ = std::make_unique<WindowStateKeeper>(*options_.state_file, label(), window_,
                                                            GTK_WIDGET(view_), menu_height);
        state_keeper_->restore_and_show(INNER_WIDTH, INNER_HEIGHT);
    } else {
        gtk_window_set_default_size(window_, INNER_WIDTH, INNER_HEIGHT + menu_height);
        gtk_widget_show_all(GTK_WIDGET(window_));
    }
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    return {};
}

void MainWindow::on_destroy(GtkWidget*, gpointer self) {
    auto* window = static_cast<MainWindow*>(self);
    window->window_ = nullptr;
    window->view_ = nullptr;
}

std::string MainWindow::label() const {
    return std::string(config::MAIN_WINDOW);
}

std::string MainWindow::current_url() const {
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    return uri ? uri : "";
}

Status MainWindow::navigate(std::string_view url) {
    if (!view_) return fail("the window \"main\" is gone");
    if (!policy::navigation_decision(url, *options_.platform)) return {};
    webkit_web_view_load_uri(view_, std::string(url).c_str());
    return {};
}

Status MainWindow::run_script(std::string_view script) {
    if (!view_) return fail("the window \"main\" is gone");
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    return {};
}

Status MainWindow::unminimize() {
    if (!window_) return fail("the window \"main\" is gone");
    gtk_window_deiconify(window_);
    return {};
}

Status MainWindow::focus() {
    if (!window_) return fail("the window \"main\" is gone");
    // A hidden window stays hidden: presenting it would show it.
    if (!gtk_widget_get_visible(GTK_WIDGET(window_))) return fail("the window \"main\" is hidden");
    gtk_window_present_with_time(window_, gtk_get_current_event_time());
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    return {};
}

void MainWindow::edit(const char* command) {
    if (view_) webkit_web_view_execute_editing_command(view_, command);
}

void MainWindow::close() {
    if (window_) gtk_window_close(window_);
}

// Navigation actions carry no main-frame flag, so an iframe's load and a scripted top-level
// navigation look alike. Decided here: everything that is not plain http(s), and http(s) link
// clicks, so that a link to another site never reaches it. Other http(s) loads (scripts, forms,
// redirects) go on and are judged when their response arrives, where the main frame is known:
// frames of other sites inside a store page, such as a payment provider's form, keep working.
bool MainWindow::decide_navigation(WebKitNavigationAction* action) {
    const std::string url =
        webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // Only ever a frame's document: left to the page.
    if (url == "about:srcdoc") return true;
    const bool link =
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    if (is_http(url) && !link) return true;
    return policy::navigation_decision(url, *options_.platform);
}

gboolean MainWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer self) {
    auto* window = static_cast<MainWindow*>(self);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        if (window->decide_navigation(action))
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        window->decide_new_window(
            webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
        const char* url =
            webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        if (policy::navigation_decision(url ? url : "", *window->options_.platform)) return FALSE;
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    }
    return FALSE;
}

GtkWidget* MainWindow::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    auto* window = static_cast<MainWindow*>(self);
    const char* url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    window->decide_new_window(url ? url : "");
    return nullptr; // never a second window
}

// The decision may navigate this very web view; it runs once the signal has returned.
void MainWindow::decide_new_window(std::string url) {
    struct Pending {
        std::string url;
        Platform* platform;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto* pending = static_cast<Pending*>(data);
            policy::new_window_decision(pending->url, *pending->platform);
            return G_SOURCE_REMOVE;
        },
        new Pending{std::move(url), options_.platform},
        [](gpointer data) { delete static_cast<Pending*>(data); });
}

gboolean MainWindow::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                           gpointer) {
    webkit_permission_request_deny(request);
    return TRUE;
}

gboolean MainWindow::on_page_call(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self) {
    auto* window = static_cast<MainWindow*>(self);
    bool ok = jsc_value_is_object(message);
    std::string command, href, args = "{}";
    if (ok) {
        command = string_property(message, "cmd", ok);
        href = string_property(message, "href", ok);
        JSCValue* value = jsc_value_object_get_property(message, "args");
        if (value && !jsc_value_is_undefined(value)) {
            char* json = jsc_value_to_json(value, 0);
            if (json)
                args = json;
            else
                ok = false;
            g_free(json);
        }
        if (value) g_object_unref(value);
    }
    Result<std::string> answer =
        ok && window->options_.page_call && window->view_
            ? window->options_.page_call(*window, PageCall{command, args, href})
            : fail("malformed page command call");
    if (answer) {
        JSCValue* result = jsc_value_new_from_json(jsc_value_get_context(message), answer->c_str());
        if (result) {
            webkit_script_message_reply_return_value(reply, result);
            g_object_unref(result);
        } else {
            webkit_script_message_reply_return_error_message(reply, "the result is not JSON");
        }
    } else {
        webkit_script_message_reply_return_error_message(reply, answer.error().c_str());
    }
    return TRUE;
}

} // namespace velmora::shell
