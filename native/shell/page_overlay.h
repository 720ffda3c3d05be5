#pragma once
// The page's area of the window: the web view, and what the window lays over it. The load line
// lies along its top edge; the bars (the find bar, the downloads) lie along its bottom edge,
// one above the other, each the width of the page; a note (the hovered link's address) lies
// at the left of the bottom edge, above the bars that show. Nothing laid over the page takes room
// from it: the page keeps its size and never moves under the pointer when one of them appears, and
// the area's size is the window's own whatever shows.

#include <gtk/gtk.h>

namespace velmora::shell {

class PageOverlay {
public:
    // Takes `page` (the web view) as the area's content.
    explicit PageOverlay(GtkWidget* page);

    // The area, for the window to pack; it is the window's inner size below the menu bar.
    GtkWidget* widget() const { return overlay_; }
    // Along the top edge, letting the pointer through to the page.
    void add_over_top(GtkWidget* line);
    // A bar along the bottom edge, below the bars added before it. A bar draws the window's
    // own background; it hides itself while it has nothing to show.
    void add_bar(GtkWidget* bar);
    // At the bottom edge's left, above the shown bars, as wide as it needs; the pointer goes
    // through it to the page.
    void add_over_bottom(GtkWidget* note);

private:
    static gboolean place(GtkOverlay*, GtkWidget* child, GdkRectangle* place,
                          gpointer self) noexcept;

    GtkWidget* overlay_;
    GtkWidget* bars_; // the bottom column
    GtkWidget* note_ = nullptr;
};

} // namespace velmora::shell
