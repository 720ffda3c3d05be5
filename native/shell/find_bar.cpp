#include "find_bar.h"

#include <string>

namespace velmora::shell {
namespace {

constexpr guint32 OPTIONS = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

// The engine shows the current match as the page's selection, drawn pale while the focus is in
// the bar, and every other match bright yellow: the current one is drawn orange instead, over
// whatever the page gives its selection.
constexpr const char* CURRENT_MATCH_CSS =
    "::selection { background-color: #ff9632 !important; color: #000 !important; }";

// The world that clears the page's selection before a new text is looked for.
constexpr const char* FIND_WORLD = "velmora-find";

} // namespace

FindBar::FindBar(WebKitWebView* view)
    : view_(view),
      find_(WEBKIT_FIND_CONTROLLER(g_object_ref(webkit_web_view_get_find_controller(view)))),
      revealer_(gtk_revealer_new()), entry_(gtk_search_entry_new()), count_(gtk_label_new("")),
      current_style_(webkit_user_style_sheet_new(CURRENT_MATCH_CSS,
                                                 WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr)) {
    g_object_ref_sink(revealer_);
    gtk_revealer_set_transition_type(GTK_REVEALER(revealer_), GTK_REVEALER_TRANSITION_TYPE_NONE);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_margin_start(box, 8);
    gtk_widget_set_margin_end(box, 8);
    gtk_widget_set_margin_top(box, 4);
    gtk_widget_set_margin_bottom(box, 4);
    gtk_entry_set_placeholder_text(GTK_ENTRY(entry_), "Find in page");
    gtk_entry_set_width_chars(GTK_ENTRY(entry_), 32);
    gtk_box_pack_start(GTK_BOX(box), entry_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), count_, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(revealer_), box);
    gtk_widget_show_all(box);
    gtk_revealer_set_reveal_child(GTK_REVEALER(revealer_), FALSE);
    gtk_widget_set_no_show_all(revealer_, TRUE);

    g_signal_connect(entry_, "search-changed", G_CALLBACK(on_changed), this);
    g_signal_connect(entry_, "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(entry_, "stop-search", G_CALLBACK(on_stop), this);
    g_signal_connect(entry_, "key-press-event", G_CALLBACK(on_key), this);
    g_signal_connect(find_, "counted-matches", G_CALLBACK(on_counted), this);
    g_signal_connect(find_, "found-text", G_CALLBACK(on_found), this);
    g_signal_connect(find_, "failed-to-find-text", G_CALLBACK(on_failed), this);
}

// The window, and with it the web view, is gone before the bar: the bar holds its own references.
FindBar::~FindBar() {
    g_signal_handlers_disconnect_by_data(find_, this);
    g_object_unref(find_);
    g_object_unref(revealer_);
    webkit_user_style_sheet_unref(current_style_);
}

bool FindBar::showing() const {
    return gtk_widget_get_visible(revealer_);
}

void FindBar::show() {
    if (showing() && *gtk_entry_get_text(GTK_ENTRY(entry_))) {
        step(true);
        return;
    }
    webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(view_),
                                                current_style_);
    gtk_widget_show(revealer_);
    gtk_revealer_set_reveal_child(GTK_REVEALER(revealer_), TRUE);
    gtk_widget_grab_focus(entry_);
}

bool FindBar::previous() {
    if (!showing() || !*gtk_entry_get_text(GTK_ENTRY(entry_))) return false;
    step(false);
    return true;
}

// The engine goes on from the match it selected last, round the page: so does the number.
void FindBar::step(bool forward) {
    if (current_ && matches_)
        current_ = forward ? current_ % matches_ + 1 : (current_ + matches_ - 2) % matches_ + 1;
    if (forward)
        webkit_find_controller_search_next(find_);
    else
        webkit_find_controller_search_previous(find_);
    show_count();
}

// A new text is looked for from the top of the page, so that its first match is the first of
// the count: the engine would start after the page's selection.
void FindBar::search() {
    const char* text = gtk_entry_get_text(GTK_ENTRY(entry_));
    matches_ = current_ = 0;
    if (!*text) {
        webkit_find_controller_search_finish(find_);
        gtk_label_set_text(GTK_LABEL(count_), "");
        return;
    }
    static constexpr char CLEAR[] = "getSelection().removeAllRanges()";
    webkit_web_view_evaluate_javascript(view_, CLEAR, sizeof CLEAR - 1, FIND_WORLD, nullptr,
                                        nullptr, on_cleared, this);
}

// Looks for the field's text as it is now: typing on meanwhile only makes this the later text.
void FindBar::on_cleared(GObject* view, GAsyncResult* result, gpointer self) noexcept {
    // The page's failure to clear (no document yet) leaves the search as it would be anyway.
    if (JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr))
        g_object_unref(value);
    auto* bar = static_cast<FindBar*>(self);
    const char* text = gtk_entry_get_text(GTK_ENTRY(bar->entry_));
    if (!*text || !bar->showing()) return;
    bar->matches_ = bar->current_ = 0;
    webkit_find_controller_count_matches(bar->find_, text, OPTIONS, G_MAXUINT);
    webkit_find_controller_search(bar->find_, text, OPTIONS, G_MAXUINT);
}

void FindBar::show_count() {
    std::string text;
    if (matches_ == 0)
        text = "No matches";
    else if (current_ > 0 && current_ <= matches_)
        text = std::to_string(current_) + " of " + std::to_string(matches_);
    else
        text = matches_ == 1 ? "1 match" : std::to_string(matches_) + " matches";
    gtk_label_set_text(GTK_LABEL(count_), text.c_str());
}

void FindBar::close() {
    webkit_find_controller_search_finish(find_);
    webkit_user_content_manager_remove_style_sheet(webkit_web_view_get_user_content_manager(view_),
                                                   current_style_);
    // The page takes the keyboard before the field goes, so that the window is never left
    // without a focus in between.
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    gtk_revealer_set_reveal_child(GTK_REVEALER(revealer_), FALSE);
    gtk_widget_hide(revealer_);
}

void FindBar::on_changed(GtkSearchEntry*, gpointer self) noexcept {
    static_cast<FindBar*>(self)->search();
}

void FindBar::on_activate(GtkEntry*, gpointer self) noexcept {
    auto* bar = static_cast<FindBar*>(self);
    if (*gtk_entry_get_text(GTK_ENTRY(bar->entry_))) bar->step(true);
}

void FindBar::on_stop(GtkSearchEntry*, gpointer self) noexcept {
    static_cast<FindBar*>(self)->close();
}

// Escape closes the bar here, before the entry's own handling hands the key to the input method:
// an input method that answers later (as IBus does) would give the Escape back after the next
// key, which then went into the closing bar's field instead of the page. Shift+Enter: the
// previous match (Enter alone is the entry's "activate").
gboolean FindBar::on_key(GtkWidget*, GdkEventKey* event, gpointer self) noexcept {
    auto* bar = static_cast<FindBar*>(self);
    if (event->keyval == GDK_KEY_Escape &&
        !(event->state & gtk_accelerator_get_default_mod_mask())) {
        bar->close();
        return TRUE;
    }
    const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter;
    if (!enter || !(event->state & GDK_SHIFT_MASK)) return FALSE;
    return bar->previous();
}

// WebKit may count none before it reports the failed search, or after it.
void FindBar::on_counted(WebKitFindController*, guint count, gpointer self) noexcept {
    auto* bar = static_cast<FindBar*>(self);
    bar->matches_ = count;
    bar->show_count();
}

// A new text's first match, looked for from the top; the steps after it count on themselves.
void FindBar::on_found(WebKitFindController*, guint count, gpointer self) noexcept {
    auto* bar = static_cast<FindBar*>(self);
    if (bar->matches_ == 0) bar->matches_ = count;
    if (bar->current_ == 0) bar->current_ = 1;
    bar->show_count();
}

void FindBar::on_failed(WebKitFindController*, gpointer self) noexcept {
    auto* bar = static_cast<FindBar*>(self);
    bar->matches_ = bar->current_ = 0;
    bar->show_count();
}

} // namespace velmora::shell
