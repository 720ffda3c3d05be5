#include "page_overlay.h"

#include "screen_style.h"

#include <algorithm>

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

void PageOverlay::add_over_bottom(GtkWidget* note) {
    note_ = note;
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), note);
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay_), note, TRUE);
    g_signal_connect(overlay_, "get-child-position", G_CALLBACK(place), this);
}

// The note's place: its natural size, up to the page's width, on top of the bar column (laid
// out before it, so its size is this layout's).
gboolean PageOverlay::place(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* place,
                            gpointer self) noexcept {
    auto* area = static_cast<PageOverlay*>(self);
    if (child != area->note_) return FALSE;
    const int width = gtk_widget_get_allocated_width(GTK_WIDGET(overlay)),
              height = gtk_widget_get_allocated_height(GTK_WIDGET(overlay));
    const int bars =
        gtk_widget_get_visible(area->bars_) ? gtk_widget_get_allocated_height(area->bars_) : 0;
    GtkRequisition natural{};
    gtk_widget_get_preferred_size(child, nullptr, &natural);
    place->width = std::min(natural.width, width);
    place->height = natural.height;
    place->x = 0;
    place->y = std::max(0, height - bars - natural.height);
    return TRUE;
}

void PageOverlay::add_bar(GtkWidget* bar) {
    gtk_style_context_add_class(gtk_widget_get_style_context(bar), "velmora-page-bar");
    gtk_box_pack_start(GTK_BOX(bars_), bar, FALSE, FALSE, 0);
}

} // namespace velmora::shell
