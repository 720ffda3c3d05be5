#include "find_bar.h"

#include <string>

namespace velmora::shell {
namespace {

constexpr guint32 OPTIONS = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

} // namespace

FindBar::FindBar(WebKitWebView* view)
    : view_(view),
      find_(WEBKIT_FIND_CONTROLLER(g_object_ref(webkit_web_view_get_find_controller(view)))),
      revealer_(gtk_revealer_new()), entry_(gtk_search_entry_new()), count_(gtk_label_new("")) {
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
    g_signal_connect(find_, "failed-to-find-text", G_CALLBACK(on_failed), this);
}

// The window, and with it the web view, is gone before the bar: the bar holds its own references.
FindBar::~FindBar() {
    g_signal_handlers_disconnect_by_data(find_, this);
    g_object_unref(find_);
    g_object_unref(revealer_);
}

bool FindBar::showing() const {
    return gtk_widget_get_visible(revealer_);
}

void FindBar::show() {
    if (showing() && *gtk_entry_get_text(GTK_ENTRY(entry_))) {
        webkit_find_controller_search_next(find_);
        return;
    }
    gtk_widget_show(revealer_);
    gtk_revealer_set_reveal_child(GTK_REVEALER(revealer_), TRUE);
    gtk_widget_grab_focus(entry_);
}

bool FindBar::previous() {
    if (!showing() || !*gtk_entry_get_text(GTK_ENTRY(entry_))) return false;
    webkit_find_controller_search_previous(find_);
    return true;
}

void FindBar::search() {
    const char* text = gtk_entry_get_text(GTK_ENTRY(entry_));
    if (!*text) {
        webkit_find_controller_search_finish(find_);
        gtk_label_set_text(GTK_LABEL(count_), "");
        return;
    }
    webkit_find_controller_count_matches(find_, text, OPTIONS, G_MAXUINT);
    webkit_find_controller_search(find_, text, OPTIONS, G_MAXUINT);
}

void FindBar::close() {
    webkit_find_controller_search_finish(find_);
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
    if (*gtk_entry_get_text(GTK_ENTRY(bar->entry_))) webkit_find_controller_search_next(bar->find_);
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

void FindBar::on_counted(WebKitFindController*, guint count, gpointer self) noexcept {
    auto* bar = static_cast<FindBar*>(self);
    // WebKit may count none before it reports the failed search, or after it.
    const std::string text = count == 0   ? "No matches"
                             : count == 1 ? "1 match"
                                          : std::to_string(count) + " matches";
    gtk_label_set_text(GTK_LABEL(bar->count_), text.c_str());
}

void FindBar::on_failed(WebKitFindController*, gpointer self) noexcept {
    gtk_label_set_text(GTK_LABEL(static_cast<FindBar*>(self)->count_), "No matches");
}

} // namespace velmora::shell
