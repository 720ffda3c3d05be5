#pragma once
// The window "main": a GtkWindow with the menu bar above a WebKitWebView, the navigation and
// new-window hooks, the page-command channel and the local origin.

#include "app/page_call.h"
#include "app/platform.h"
#include "base/result.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora::shell {

class MenuBar;
class WindowStateKeeper;

class MainWindow final : public Window {
public:
    using PageCallHandler = std::function<Result<std::string>(MainWindow&, const PageCall&)>;

    struct Options {
        GtkApplication* application = nullptr;
        const MenuBar* menu = nullptr;                     // none: no menu bar
        std::optional<std::filesystem::path> state_file;   // none: no window-state facility
        std::filesystem::path web_data_dir, web_cache_dir; // the web view's own storage
        Platform* platform = nullptr;
        PageCallHandler page_call;
    };

    static Result<std::unique_ptr<MainWindow>> create(Options options);
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // False once the GtkWindow is destroyed.
    bool alive() const { return window_ != nullptr; }

    std::string label() const override;
    std::string current_url() const override;
    Status navigate(std::string_view url) override;
    Status run_script(std::string_view script) override;
    Status unminimize() override;
    Status focus() override;

    // An editing command on the web view's focused content (WEBKIT_EDITING_COMMAND_*).
    void edit(const char* command);
    // Closes the window as the user would; the window state is stored on the way.
    void close();
    GtkWindow* gtk_window() const { return window_; }

private:
    explicit MainWindow(Options options);
    Status build();

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*,
                                     WebKitPolicyDecisionType, gpointer);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
    static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest*, gpointer);
    static gboolean on_page_call(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                                 gpointer);
    static void on_destroy(GtkWidget*, gpointer);

    bool decide_navigation(WebKitNavigationAction* action);
    void decide_new_window(std::string url);

    Options options_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::unique_ptr<WindowStateKeeper> state_keeper_;
};

} // namespace velmora::shell
