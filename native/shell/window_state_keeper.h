#pragma once
// The window-state facility's shell side for one GtkWindow: reports what the window does to the
// core's tracker (window/window_state_tracker.h), which holds the rules of what is stored,
// applies the state it gives back when the window is created, and has it written once a burst
// of changes has settled and when the window closes.

#include "window/window_state_tracker.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace velmora::shell {

class WindowStateKeeper {
public:
    // `content` is the widget whose size is the window's inner size (the web view); `extra_height`
    // what the window adds above it (the menu bar). `tracker` outlives this. Call before the
    // window is shown.
    WindowStateKeeper(window::WindowStateTracker& tracker, GtkWindow* window, GtkWidget* content,
                      int extra_height);
    ~WindowStateKeeper();
    WindowStateKeeper(const WindowStateKeeper&) = delete;
    WindowStateKeeper& operator=(const WindowStateKeeper&) = delete;

    // Applies the saved state, fitted to the screen as it is now (window/window_state.h), or the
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

    // Whether the window system shows the window neither maximised nor full screen.
    bool window_normal() const;
    // The widest inner width the work area of the window's monitor holds.
    int widest() const;
    // Writes once the burst of changes this is part of has settled.
    void changed(bool recorded);

    window::WindowStateTracker& tracker_;
    GtkWindow* window_;
    GtkWidget* content_;
    int extra_height_;
    view::Size around_{}; // the frame and the menu bar around the inner size
    guint timer_ = 0;
};

} // namespace velmora::shell
