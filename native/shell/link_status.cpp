/*
 * Shows a hint for the hovered link in a label over the page. connect_link_status builds the label
 * and passes it as the data of two web view signals: a changed target rewrites it, and the pointer
 * leaving hides it.
 */
#include "link_status.h"

#include "policy/link_hint.h"
#include "screen_style.h"

#include <string>

namespace velmora::shell {
namespace {

void on_target(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer label) noexcept {
    const char* uri = webkit_hit_test_result_context_is_link(hit)
                          ? webkit_hit_test_result_get_link_uri(hit)
                          : nullptr;
    const std::string hint = policy::link_hint(uri ? uri : "");
    gtk_label_set_text(GTK_LABEL(label), hint.c_str());
    // An empty hint hides the label, which would otherwise remain as a small bordered box.
    gtk_widget_set_visible(GTK_WIDGET(label), !hint.empty());
}

// The pointer left the page: no link is under it any more.
gboolean on_leave(GtkWidget*, GdkEventCrossing*, gpointer label) noexcept {
    gtk_widget_hide(GTK_WIDGET(label));
    return FALSE;
}

} // namespace

GtkWidget* connect_link_status(WebKitWebView* view) {
    GtkWidget* label = gtk_label_new("");
    gtk_style_context_add_class(gtk_widget_get_style_context(label), "velmora-link-status");
    add_screen_style(gtk_widget_get_screen(label),
                     ".velmora-link-status { background: #17181b; color: #ffffff;"
                     " border: 1px solid #858a94; border-bottom: none; border-left: none;"
                     " border-radius: 0 4px 0 0; padding: 3px 8px; font-size: 90%; }");
    // Cutting in the middle keeps both the start and the end of a long address readable.
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 100);
    gtk_label_set_single_line_mode(GTK_LABEL(label), TRUE);
    // Keeps a gtk_widget_show_all on a parent from revealing the label before there is a hint.
    gtk_widget_set_no_show_all(label, TRUE);
    g_signal_connect(view, "mouse-target-changed", G_CALLBACK(on_target), label);
    g_signal_connect(view, "leave-notify-event", G_CALLBACK(on_leave), label);
    return label;
}

} // namespace velmora::shell
