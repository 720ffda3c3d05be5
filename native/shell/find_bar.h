#pragma once
// The find bar: a search field with the current match and the count ("3 of 57"), over the
// page's bottom edge, searching the web view's page through WebKit's find controller. Enter and
// F3 go to the next match, Shift+Enter and Shift+F3 to the previous one, Escape closes the bar
// and clears the highlight. While it shows, the current match is drawn in a colour of its own,
// apart from the other matches' highlight.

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
    static void on_found(WebKitFindController*, guint count, gpointer self) noexcept;
    static void on_failed(WebKitFindController*, gpointer self) noexcept;
    static void on_cleared(GObject*, GAsyncResult*, gpointer self) noexcept;
    void search();
    void step(bool forward);
    void close();
    bool showing() const;
    void show_count();

    WebKitWebView* view_;
    WebKitFindController* find_;
    GtkWidget* revealer_;
    GtkWidget* entry_;
    GtkWidget* count_;
    WebKitUserStyleSheet* current_style_;
    guint matches_ = 0;
    guint current_ = 0; // which of the matches is selected, from 1; 0 while not known
};

} // namespace velmora::shell
