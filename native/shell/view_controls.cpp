/*
 * Wires a web view to the mouse's history buttons, a load line and a busy pointer, and takes the
 * history and loading keys for the window. After connect_view_controls has run, the view's own
 * signals drive the line and the pointer, with nothing to call per load. Keys come in separately
 * through handle_view_key, which shares go_back and go_forward with the mouse handler.
 */
#include "view_controls.h"

#include "screen_style.h"

namespace velmora::shell {
namespace {

// GDK names just the buttons 1 to 3, so the two side buttons are numbered here.
constexpr guint MOUSE_BACK = 8, MOUSE_FORWARD = 9;

gboolean on_button(GtkWidget*, GdkEventButton* button, gpointer view) noexcept {
    // A double click adds a GDK_2BUTTON_PRESS to its two plain presses; let through, two quick
    // clicks would go three steps.
    if (button->type != GDK_BUTTON_PRESS) return FALSE;
    if (button->button == MOUSE_BACK)
        go_back(WEBKIT_WEB_VIEW(view));
    else if (button->button == MOUSE_FORWARD)
        go_forward(WEBKIT_WEB_VIEW(view));
    else
        return FALSE;
    return TRUE;
}

// The pointer over the page while a top-level load runs: the engine sets the page's own cursor
// at every move of the mouse, so the page is told through a user style sheet.
constexpr const char* BUSY_CSS = "*, *::before, *::after { cursor: progress !important; }";

struct Busy {
    WebKitUserStyleSheet* sheet;
    bool shown = false;
};

// A notification may tell the same value again, so the shown flag keeps the sheet from being added
// twice or removed when it is not there.
void show_busy(WebKitWebView* view, Busy& busy, bool loading) {
    if (loading == busy.shown) return;
    busy.shown = loading;
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    if (loading)
        webkit_user_content_manager_add_style_sheet(content, busy.sheet);
    else
        webkit_user_content_manager_remove_style_sheet(content, busy.sheet);
}

void on_loading(WebKitWebView* view, GParamSpec*, gpointer busy) noexcept {
    show_busy(view, *static_cast<Busy*>(busy), webkit_web_view_is_loading(view));
}

void on_progress(WebKitWebView* view, GParamSpec*, gpointer line) noexcept {
    // Two signals lead here, so everything is worked out from the view as it is now: at 0.4 of a
    // load the line shows 0.4, and once loading ends it is emptied and transparent.
    const bool loading = webkit_web_view_is_loading(view);
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(line),
                                  loading ? webkit_web_view_get_estimated_load_progress(view) : 0);
    gtk_widget_set_opacity(GTK_WIDGET(line), loading ? 1 : 0);
}

} // namespace

// Where there is no history (the start page's first document), nothing happens.
void go_back(WebKitWebView* view) {
    if (webkit_web_view_can_go_back(view)) webkit_web_view_go_back(view);
}

void go_forward(WebKitWebView* view) {
    if (webkit_web_view_can_go_forward(view)) webkit_web_view_go_forward(view);
}

bool handle_view_key(WebKitWebView* view, const GdkEventKey& key) {
    // The mask leaves out Caps Lock and Num Lock, so Alt+Left works with either on; the exact
    // comparison below still refuses Ctrl+Alt+Left.
    const GdkModifierType mods =
        static_cast<GdkModifierType>(key.state & gtk_accelerator_get_default_mod_mask());
    const bool alt = mods == GDK_MOD1_MASK;
    switch (key.keyval) {
    case GDK_KEY_Back:
        go_back(view);
        return true;
    case GDK_KEY_Forward:
        go_forward(view);
        return true;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
        // A plain arrow goes on to the page; with Alt the key is taken even where there is no
        // history.
        if (alt) go_back(view);
        return alt;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
        if (alt) go_forward(view);
        return alt;
    case GDK_KEY_F5:
        if (mods != 0) return false;
        webkit_web_view_reload(view);
        return true;
    case GDK_KEY_Escape:
        if (mods != 0 || !webkit_web_view_is_loading(view)) return false;
        webkit_web_view_stop_loading(view);
        return true;
    default:
        return false;
    }
}

GtkWidget* connect_view_controls(WebKitWebView* view) {
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button), view);

    GtkWidget* line = gtk_progress_bar_new();
    gtk_style_context_add_class(gtk_widget_get_style_context(line), "velmora-load-line");
    // Amber in a dark outline with a light edge under it: seen on a white page, on a dark
    // header and on one of the amber's own colour.
    add_screen_style(gtk_widget_get_screen(line),
                     ".velmora-load-line trough, .velmora-load-line progress"
                     " { min-height: 3px; border: none; border-radius: 0; }"
                     ".velmora-load-line trough { background: transparent; }"
                     ".velmora-load-line progress { background: #ffb000;"
                     " border: 1px solid rgba(0, 0, 0, 0.75);"
                     " border-bottom-color: rgba(255, 255, 255, 0.85); }");
    // Opacity and not hiding, since a gtk_widget_show_all on the window would bring a hidden line
    // back.
    gtk_widget_set_opacity(line, 0);
    gtk_widget_set_valign(line, GTK_ALIGN_START);
    gtk_widget_set_can_focus(line, FALSE);
    g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(on_progress), line);
    g_signal_connect(view, "notify::is-loading", G_CALLBACK(on_progress), line);

    auto* busy =
        new Busy{webkit_user_style_sheet_new(BUSY_CSS, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                             WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr)};
    // The connection owns busy: the closure's notify frees it when the view goes or the handler is
    // disconnected.
    g_signal_connect_data(
        view, "notify::is-loading", G_CALLBACK(on_loading), busy,
        [](gpointer data, GClosure*) noexcept {
            auto* gone = static_cast<Busy*>(data);
            webkit_user_style_sheet_unref(gone->sheet);
            delete gone;
        },
        GConnectFlags(0));
    return line;
}

} // namespace velmora::shell
