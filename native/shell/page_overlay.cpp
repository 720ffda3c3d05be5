#include "page_overlay.h"

#include "screen_style.h"

namespace velmora::shell {
namespace {

constexpr const char* BARS_STYLE =
    ".velmora-page-bars { background-color: @theme_bg_color; }"
    ".velmora-page-bar { border-top: 1px solid alpha(currentColor, 0.2); }";

} // namespace

PageOverlay::PageOverlay(GtkWidget* page)
    : overlay_(gtk_overlay_new()), bars_(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)) {
    add_screen_style(gtk_widget_get_screen(overlay_), BARS_STYLE);
    gtk_container_add(GTK_CONTAINER(overlay_), page);
    // The column is as tall as its shown bars, at the bottom: the rest of the page takes the
    // pointer as before.
    gtk_widget_set_valign(bars_, GTK_ALIGN_END);
    gtk_widget_set_halign(bars_, GTK_ALIGN_FILL);
    gtk_style_context_add_class(gtk_widget_get_style_context(bars_), "velmora-page-bars");
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), bars_);
}

void PageOverlay::add_over_top(GtkWidget* line) {
    gtk_widget_set_valign(line, GTK_ALIGN_START);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), line);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay_), line, TRUE);
}

void PageOverlay::add_bar(GtkWidget* bar) {
    gtk_style_context_add_class(gtk_widget_get_style_context(bar), "velmora-page-bar");
    gtk_box_pack_start(GTK_BOX(bars_), bar, FALSE, FALSE, 0);
}

} // namespace velmora::shell
