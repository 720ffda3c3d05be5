#pragma once
// The find bar: a search field with the match count, over the page's bottom edge, searching
// the web view's page through WebKit's find controller. Enter and F3 go to the next match,
// Shift+Enter and Shift+F3 to the previous one, Escape closes the bar and clears the highlight.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace velmora::shell {

class FindBar {
public:
    explicit FindBar(WebKitWebView* view);
    ~FindBar();
    FindBar(const FindBar&) = delete;
    FindBar& operator=(const FindBar&) = delete;

    // The bar's widget, hidden until show().
    GtkWidget* widget() const { return revealer_; }
    // Shows the bar with the focus in its field; when it shows already with a text, goes to
    // the next match instead, as F3 does.
    void show();
    // Shift+F3 while the bar shows: the previous match; false when the bar is hidden.
    bool previous();

private:
    static void on_changed(GtkSearchEntry*, gpointer self) noexcept;
    static void on_activate(GtkEntry*, gpointer self) noexcept;
    static void on_stop(GtkSearchEntry*, gpointer self) noexcept;
    static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer self) noexcept;
    static void on_counted(WebKitFindController*, guint count, gpointer self) noexcept;
    static void on_failed(WebKitFindController*, gpointer self) noexcept;
    void search();
    void close();
    bool showing() const;

    WebKitWebView* view_;
    WebKitFindController* find_;
    GtkWidget* revealer_;
    GtkWidget* entry_;
    GtkWidget* count_;
};

} // namespace velmora::shell
