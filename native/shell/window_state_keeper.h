#pragma once
// The window-state facility for one GtkWindow: restores the saved six aspects when the window
// is created, and stores them in the data directory's window-state.json (durably, as every file
// of the program) when they change and when the window closes. A page's full screen is never
// stored.

#include "app/window_state.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

namespace velmora::shell {

class WindowStateKeeper {
public:
    // `content` is the widget whose size is the window's inner size (the web view); `extra_height`
    // what the window adds above it (the menu bar). Call before the window is shown.
    WindowStateKeeper(std::filesystem::path file, std::string label, GtkWindow* window,
                      GtkWidget* content, int extra_height);
    ~WindowStateKeeper();
    WindowStateKeeper(const WindowStateKeeper&) = delete;
    WindowStateKeeper& operator=(const WindowStateKeeper&) = delete;

    // Applies the saved state, fitted to the screen as it is now (app/window_state.h), or the
    // first size when there is none, and shows the window. `minimum` is the web view's, `around`
    // what the window adds to it (the menu bar and the frame).
    void restore_and_show(view::Size first, view::Size minimum, view::Size around);
    // Writes the state now if it changed since the last write.
    void save();

private:
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) noexcept;
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) noexcept;
    static void on_content_allocated(GtkWidget*, GdkRectangle* allocation, gpointer self) noexcept;
    static void on_notify(GObject*, GParamSpec*, gpointer self) noexcept;
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) noexcept;
    static void on_destroy(GtkWidget*, gpointer self) noexcept;
    static gboolean on_save_timer(gpointer self) noexcept;
    static gboolean on_page_full_screen(WebKitWebView*, gpointer self) noexcept;
    static gboolean on_page_full_screen_left(WebKitWebView*, gpointer self) noexcept;

    bool in_normal_state() const;
    void changed();

    std::filesystem::path file_;
    std::string label_;
    GtkWindow* window_;
    GtkWidget* content_;
    int extra_height_;
    WindowStates states_; // every window's entry, as read, with this window's kept current
    WindowState current_;
    std::string last_written_;
    bool closing_ = false;
    bool page_full_screen_ = false; // the web view made the window full screen for a page
    guint timer_ = 0;
};

} // namespace velmora::shell
