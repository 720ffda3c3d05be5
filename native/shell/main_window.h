#pragma once
// The window "main": a GtkWindow with the menu bar above a WebKitWebView on its own web
// context, served the local origin, with the page-command channel, the navigation hooks and the
// window-state keeper attached; the bars that come and go lie over the page (page_overlay.h). Its
// operations are what Platform asks of the main window.

#include "app/app.h"
#include "base/result.h"
#include "runtime/platform.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <string>

namespace velmora::shell {

class DownloadListWindow;
class Downloads;
class FindBar;
class MenuBar;
class PageOverlay;
class Printing;
class WindowStateKeeper;

class MainWindow {
public:
    struct Options {
        GtkApplication* application = nullptr;
        const MenuBar* menu = nullptr;                     // none: no menu bar
        std::filesystem::path web_data_dir, web_cache_dir; // the web view's own storage
        App* app = nullptr;                                // answers page calls
        Platform* platform = nullptr;                      // carries out navigation decisions
    };

    static Result<std::unique_ptr<MainWindow>> create(Options options);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // False once the GtkWindow is destroyed.
    bool alive() const { return window_ != nullptr; }

    std::string current_url() const;
    // Loads the address as it stands; the caller has decided it (the window's guard).
    Status load(std::string_view url);
    Status reload();
    Status run_script(std::string_view script);
    Status unminimize();
    Status focus();
    Status set_zoom(double level);
    Status show_find_bar();
    Status show_downloads();
    Status go_back();
    Status go_forward();
    // An editing command (WEBKIT_EDITING_COMMAND_*) on the focused field of the window, or else
    // on the web view's focused content.
    void edit(const char* command);
    // Closes the window as the user would: the page is asked first (page_close.h); the window
    // state is stored on the way.
    void close();
    // GTK's print dialog for the page.
    void print();
    GtkWindow* gtk_window() const { return window_; }

private:
    explicit MainWindow(Options options);
    Status build();
    static void on_destroy(GtkWidget*, gpointer self) noexcept;
    static gboolean on_scroll(GtkWidget*, GdkEventScroll* event, gpointer self) noexcept;
    static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer self) noexcept;

    Options options_;
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    // The web view's last reference, released once the event loop has ended (see build()).
    GObject* view_ref_ = nullptr;
    std::unique_ptr<PageOverlay> page_;
    std::unique_ptr<FindBar> find_bar_;
    std::unique_ptr<WindowStateKeeper> state_keeper_;
    std::unique_ptr<Downloads> downloads_;
    std::unique_ptr<DownloadListWindow> download_list_;
    std::unique_ptr<Printing> printing_;
};

} // namespace velmora::shell
