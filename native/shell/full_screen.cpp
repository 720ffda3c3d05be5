#include "full_screen.h"

namespace velmora::shell {
namespace {

// A script world of the program's own, so that a page cannot replace what it calls.
constexpr const char* WORLD = "velmora-full-screen";
constexpr const char* EXIT_ELEMENT_FULL_SCREEN =
    "if (document.fullscreenElement) document.exitFullscreen();";

} // namespace

bool leave_full_screen(GtkWindow* window, WebKitWebView* view) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (!gdk || !(gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN)) return false;
    // The page learns that its element left full screen; the window follows either way.
    if (view)
        webkit_web_view_evaluate_javascript(view, EXIT_ELEMENT_FULL_SCREEN, -1, WORLD, nullptr,
                                            nullptr, nullptr, nullptr);
    gtk_window_unfullscreen(window);
    return true;
}

bool is_leave_full_screen_key(const GdkEventKey& event) {
    if (event.state & gtk_accelerator_get_default_mod_mask()) return false; // Shift+Esc, ...
    return event.keyval == GDK_KEY_Escape || event.keyval == GDK_KEY_F11;
}

} // namespace velmora::shell
