/*
 * Carries a window's position, size, state and decoration between GTK and a tracker.
 * restore_and_show applies what the tracker gives back before the window is shown; the signal
 * handlers report to the tracker, and its answer decides through changed() whether a delayed write
 * is due. One timer serves these reports, and save() cancels it, so that closing writes at once
 * with nothing left pending.
 */
#include "window_state_keeper.h"

#include <climits>
#include <vector>

namespace velmora::shell {
namespace {

// Changes that come in bursts (a drag, a resize) are written once they settle.
constexpr guint SAVE_DELAY_MS = 400;

// The monitors, the primary one first, with the work areas their panels leave.
std::vector<window::Monitor> connected_monitors(GtkWindow* window) {
    std::vector<window::Monitor> monitors;
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    const int n = display ? gdk_display_get_n_monitors(display) : 0;
    for (int i = 0; i < n; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle r, w;
        gdk_monitor_get_geometry(monitor, &r);
        gdk_monitor_get_workarea(monitor, &w);
        const window::Monitor m{{r.x, r.y, r.width, r.height}, {w.x, w.y, w.width, w.height}};
        // With B primary among A, B and C the list is B, A, C: the others keep GDK's order.
        if (gdk_monitor_is_primary(monitor))
            monitors.insert(monitors.begin(), m);
        else
            monitors.push_back(m);
    }
    return monitors;
}

} // namespace

WindowStateKeeper::WindowStateKeeper(window::WindowStateTracker& tracker, GtkWindow* window,
                                     GtkWidget* content, int extra_height)
    : tracker_(tracker), window_(window), content_(content), extra_height_(extra_height) {
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
    g_signal_connect(window_, "notify::visible", G_CALLBACK(on_notify), this);
    g_signal_connect(window_, "notify::decorated", G_CALLBACK(on_notify), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(content_, "size-allocate", G_CALLBACK(on_content_allocated), this);
    if (WEBKIT_IS_WEB_VIEW(content_)) {
        g_signal_connect(content_, "enter-fullscreen", G_CALLBACK(on_page_full_screen), this);
        g_signal_connect(content_, "leave-fullscreen", G_CALLBACK(on_page_full_screen_left), this);
    }
}

WindowStateKeeper::~WindowStateKeeper() {
    // The source holds a bare pointer to this. A write still waiting is dropped here, not done.
    if (timer_) g_source_remove(timer_);
}

void WindowStateKeeper::restore_and_show(view::Size first, view::Size minimum, view::Size around) {
    around_ = around;
    const window::WindowState state = tracker_.restore(
        first, {connected_monitors(window_), gtk_widget_get_scale_factor(GTK_WIDGET(window_)),
                minimum, around});
    // The stored size is the content's: 1000 x 700 with 30 of extra height asks for a window of
    // 1000 x 730.
    gtk_window_set_default_size(window_, state.width, state.height + extra_height_);
    if (state.position) gtk_window_move(window_, state.position->x, state.position->y);
    gtk_window_set_decorated(window_, state.decorated);
    // GTK keeps these two requests for a window not yet shown, which then appears in that state.
    if (state.maximized) gtk_window_maximize(window_);
    if (state.fullscreen) gtk_window_fullscreen(window_);
    gtk_widget_show_all(GTK_WIDGET(window_));
}

int WindowStateKeeper::widest() const {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
    GdkMonitor* monitor =
        gdk && display ? gdk_display_get_monitor_at_window(display, gdk) : nullptr;
    // Before the window has a GdkWindow there is no monitor to measure, and so no limit. On a work
    // area 1920 wide with 2 around the content the result is 1918.
    if (!monitor) return INT_MAX;
    GdkRectangle work;
    gdk_monitor_get_workarea(monitor, &work);
    return work.width - around_.width;
}

bool WindowStateKeeper::window_normal() const {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    // A window not yet realised has no state to read and counts as normal.
    if (!gdk) return true;
    const GdkWindowState state = gdk_window_get_state(gdk);
    return !(state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN));
}

void WindowStateKeeper::changed(bool recorded) {
    if (!recorded) return;
    // The wait starts anew at each recorded change: changes at 0, 100 and 300 ms give one write at
    // 700 ms.
    if (timer_) g_source_remove(timer_);
    timer_ = g_timeout_add(SAVE_DELAY_MS, on_save_timer, this);
}

gboolean WindowStateKeeper::on_save_timer(gpointer self) noexcept {
    auto* keeper = static_cast<WindowStateKeeper*>(self);
    // This source ends with the return below, so save() must not find its id and remove it too.
    keeper->timer_ = 0;
    keeper->save();
    return G_SOURCE_REMOVE;
}

gboolean WindowStateKeeper::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) noexcept {
    auto* keeper = static_cast<WindowStateKeeper*>(self);
    int x = 0, y = 0;
    // The position in the form gtk_window_move takes, which is how restore_and_show gives it back;
    // the event's own may leave the frame out.
    gtk_window_get_position(keeper->window_, &x, &y);
    keeper->changed(keeper->tracker_.moved({x, y}, keeper->window_normal()));
    return FALSE;
}

void WindowStateKeeper::on_content_allocated(GtkWidget*, GdkRectangle* allocation,
                                             gpointer self) noexcept {
    auto* keeper = static_cast<WindowStateKeeper*>(self);
    keeper->changed(keeper->tracker_.resized(allocation->width, allocation->height,
                                             keeper->window_normal(), keeper->widest()));
}

gboolean WindowStateKeeper::on_window_state(GtkWidget*, GdkEventWindowState* event,
                                            gpointer self) noexcept {
    auto* keeper = static_cast<WindowStateKeeper*>(self);
    keeper->changed(
        keeper->tracker_.state_changed(event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED,
                                       event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN));
    return FALSE;
}

gboolean WindowStateKeeper::on_page_full_screen(WebKitWebView*, gpointer self) noexcept {
    // Reported before the window itself turns full screen, so the tracker knows of the page's part
    // when the window-state event comes.
    static_cast<WindowStateKeeper*>(self)->tracker_.page_full_screen(true);
    return FALSE; // the web view goes on to make the window full screen
}

gboolean WindowStateKeeper::on_page_full_screen_left(WebKitWebView*, gpointer self) noexcept {
    static_cast<WindowStateKeeper*>(self)->tracker_.page_full_screen(false);
    return FALSE;
}

// Visibility is read when the change is written.
void WindowStateKeeper::on_notify(GObject*, GParamSpec*, gpointer self) noexcept {
    auto* keeper = static_cast<WindowStateKeeper*>(self);
    keeper->changed(keeper->tracker_.decorated_changed(gtk_window_get_decorated(keeper->window_)));
}

gboolean WindowStateKeeper::on_delete(GtkWidget*, GdkEvent*, gpointer self) noexcept {
    auto* keeper = static_cast<WindowStateKeeper*>(self);
    // Written while the window still stands; the tracker is told of the closing after that.
    keeper->save();
    keeper->tracker_.closing();
    return FALSE;
}

void WindowStateKeeper::on_destroy(GtkWidget*, gpointer self) noexcept {
    auto* keeper = static_cast<WindowStateKeeper*>(self);
    // Reached also without a delete-event, as when the program destroys the window. Here the
    // tracker knows of the closing before save() reads a widget that is being destroyed.
    keeper->tracker_.closing();
    keeper->save();
}

void WindowStateKeeper::save() {
    if (timer_) {
        g_source_remove(timer_);
        timer_ = 0;
    }
    tracker_.save(gtk_widget_get_visible(GTK_WIDGET(window_)) != 0,
                  gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
}

} // namespace velmora::shell
