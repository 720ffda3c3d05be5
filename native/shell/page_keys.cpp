#include "page_keys.h"

#include <algorithm>
#include <deque>

namespace velmora::shell {
namespace {

// One key press, as the toolkit delivers it again: the same event, the same fields.
struct Press {
    guint32 time;
    guint16 keycode;
    guint state;
    bool operator==(const Press&) const = default;
};

Press press_of(const GdkEventKey& event) {
    return {event.time, event.hardware_keycode, event.state};
}

// The presses the view got and the page has not given back. The page keeps most of them (it
// answers that it handled them); those are forgotten with age.
struct PageKeys {
    static constexpr std::size_t KEPT = 32;
    GtkWidget* view;
    std::deque<Press> sent;

    bool sent_already(const Press& press) const {
        return std::ranges::find(sent, press) != sent.end();
    }
};

// The view's own handler, before its class: a press seen for the first time goes to the page,
// a press seen again is the page giving it back.
gboolean on_view_key(GtkWidget*, GdkEventKey* event, gpointer data) noexcept {
    auto* keys = static_cast<PageKeys*>(data);
    const Press press = press_of(*event);
    if (auto it = std::ranges::find(keys->sent, press); it != keys->sent.end()) {
        keys->sent.erase(it);
    } else {
        keys->sent.push_back(press);
        if (keys->sent.size() > PageKeys::KEPT) keys->sent.pop_front();
    }
    return FALSE;
}

gboolean on_window_key(GtkWidget* window, GdkEventKey* event, gpointer data) noexcept {
    auto* keys = static_cast<PageKeys*>(data);
    if (gtk_window_get_focus(GTK_WINDOW(window)) == keys->view) return FALSE;
    if (!keys->sent_already(press_of(*event))) return FALSE;
    gtk_widget_event(keys->view, reinterpret_cast<GdkEvent*>(event));
    return TRUE;
}

} // namespace

void connect_page_keys(GtkWindow* window, WebKitWebView* view) {
    auto* keys = new PageKeys{GTK_WIDGET(view), {}};
    g_object_set_data_full(G_OBJECT(view), "velmora-page-keys", keys,
                           [](gpointer data) noexcept { delete static_cast<PageKeys*>(data); });
    g_signal_connect(view, "key-press-event", G_CALLBACK(on_view_key), keys);
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_window_key), keys);
}

} // namespace velmora::shell
