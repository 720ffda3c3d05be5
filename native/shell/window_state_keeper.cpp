#include "window_state_keeper.h"

#include "storage/file.h"

#include <vector>

namespace velmora::shell {
namespace {

// Changes that come in bursts (a drag, a resize) are written once they settle.
constexpr guint SAVE_DELAY_MS = 400;

// The monitors, the primary one first, with the work areas their panels leave.
std::vector<Monitor> connected_monitors(GtkWindow* window) {
    std::vector<Monitor> monitors;
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    const int n = display ? gdk_display_get_n_monitors(display) : 0;
    for (int i = 0; i < n; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(display, i);
        GdkRectangle r, w;
        gdk_monitor_get_geometry(monitor, &r);
        gdk_monitor_get_workarea(monitor, &w);
        const Monitor m{{r.x, r.y, r.width, r.height}, {w.x, w.y, w.width, w.height}};
        if (gdk_monitor_is_primary(monitor))
            monitors.insert(monitors.begin(), m);
        else
            monitors.push_back(m);
    }
    return monitors;
}

// Read like every other file of the data directory: a FIFO or anything else that is no regular
// file in its place reads as no saved state instead of blocking the window's creation.
WindowStates read_states(const std::filesystem::path& file) {
    const auto text = read_file(file, SMALL_FILE_LIMIT);
    if (!text) return {};
    auto states = window_states_from_json(*text);
    return states ? std::move(*states) : WindowStates{};
}

} // namespace

WindowStateKeeper::WindowStateKeeper(std::filesystem::path file, std::string label,
                                     GtkWindow* window, GtkWidget* content, int extra_height)
    : file_(std::move(file)), label_(std::move(label)), window_(window), content_(content),
      extra_height_(extra_height), states_(read_states(file_)) {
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
    if (timer_) g_source_remove(timer_);
}

void WindowStateKeeper::restore_and_show(view::Size first, view::Size minimum, view::Size around) {
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    current_ = {first.width, first.height, std::nullopt, false, true, true, false, scale};
    if (auto it = states_.find(label_); it != states_.end())
        current_ =
            state_to_restore(it->second, {connected_monitors(window_), scale, minimum, around});

    gtk_window_set_default_size(window_, current_.width, current_.height + extra_height_);
    if (current_.position) gtk_window_move(window_, current_.position->x, current_.position->y);
    gtk_window_set_decorated(window_, current_.decorated);
    if (current_.maximized) gtk_window_maximize(window_);
    if (current_.fullscreen) gtk_window_fullscreen(window_);
    last_written_ = window_states_to_json(states_);
    // A window saved hidden still opens visible: nothing in the program could show it again,
    // and a second start only brings a visible window forward.
    current_.visible = true;
    gtk_widget_show_all(GTK_WIDGET(window_));
}

bool WindowStateKeeper::in_normal_state() const {
    // Both what the window reported last and what GDK knows now: a restored maximised window
    // keeps its saved normal size until it is un-maximised.
    if (current_.maximized || current_.fullscreen) return false;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
    if (!gdk) return true;
    const GdkWindowState state = gdk_window_get_state(gdk);
    return !(state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN));
}

void WindowStateKeeper::changed() {
    if (timer_) g_source_remove(timer_);
    timer_ = g_timeout_add(SAVE_DELAY_MS, on_save_timer, this);
}

gboolean WindowStateKeeper::on_save_timer(gpointer self) noexcept {
    auto* keeper = static_cast<WindowStateKeeper*>(self);
    keeper->timer_ = 0;
    keeper->save();
    return G_SOURCE_REMOVE;
}

gboolean WindowStateKeeper::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) noexcept {
    auto* keeper = static_cast<WindowStateKeeper*>(self);
    if (!keeper->closing_ && keeper->in_normal_state()) {
        int x = 0, y = 0;
        gtk_window_get_position(keeper->window_, &x, &y);
        keeper->current_.position = Point{x, y};
        keeper->changed();
    }
    return FALSE;
}

void WindowStateKeeper::on_content_allocated(GtkWidget*, GdkRectangle* allocation,
                                             gpointer self) noexcept {
    auto* keeper = static_cast<WindowStateKeeper*>(self);
    if (keeper->closing_ || !keeper->in_normal_state()) return;
    if (allocation->width <= 1 || allocation->height <= 1) return; // not laid out yet
    keeper->current_.width = allocation->width;
    keeper->current_.height = allocation->height;
    keeper->changed();
}

gboolean WindowStateKeeper::on_window_state(GtkWidget*, GdkEventWindowState* event,
                                            gpointer self) noexcept {
    auto* keeper = static_cast<WindowStateKeeper*>(self);
    if (keeper->closing_) return FALSE;
    keeper->current_.maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    // A page's full screen is the page's, not the window's: the next start must not come up
    // in it. The full screen the window had before stays what is saved.
    if (!keeper->page_full_screen_)
        keeper->current_.fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    keeper->changed();
    return FALSE;
}

gboolean WindowStateKeeper::on_page_full_screen(WebKitWebView*, gpointer self) noexcept {
    static_cast<WindowStateKeeper*>(self)->page_full_screen_ = true;
    return FALSE; // the web view goes on to make the window full screen
}

gboolean WindowStateKeeper::on_page_full_screen_left(WebKitWebView*, gpointer self) noexcept {
    static_cast<WindowStateKeeper*>(self)->page_full_screen_ = false;
    return FALSE;
}

void WindowStateKeeper::on_notify(GObject*, GParamSpec*, gpointer self) noexcept {
    auto* keeper = static_cast<WindowStateKeeper*>(self);
    if (keeper->closing_) return;
    keeper->current_.decorated = gtk_window_get_decorated(keeper->window_);
    // Visibility is read when the change is written: a window on its way out is hidden first,
    // and that is no state to come back in.
    keeper->changed();
}

gboolean WindowStateKeeper::on_delete(GtkWidget*, GdkEvent*, gpointer self) noexcept {
    auto* keeper = static_cast<WindowStateKeeper*>(self);
    keeper->save();
    keeper->closing_ = true;
    return FALSE;
}

void WindowStateKeeper::on_destroy(GtkWidget*, gpointer self) noexcept {
    auto* keeper = static_cast<WindowStateKeeper*>(self);
    keeper->closing_ = true;
    keeper->save();
}

void WindowStateKeeper::save() {
    if (timer_) {
        g_source_remove(timer_);
        timer_ = 0;
    }
    if (!closing_) current_.visible = gtk_widget_get_visible(GTK_WIDGET(window_));
    current_.scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    states_.insert_or_assign(label_, current_);
    const std::string text = window_states_to_json(states_);
    if (text == last_written_) return;
    if (replace_file(file_, text)) last_written_ = text;
}

} // namespace velmora::shell
