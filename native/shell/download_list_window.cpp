/*
 * Shows the downloads App knows of in a window, built on first use and refilled from scratch each
 * time. present() fills and raises the window, while refresh() refills it if it is visible. Since
 * fill() discards the old rows, no row has to be kept in step with its record. A row's buttons
 * carry their own copy of what they act on, and removing an entry goes to App first and then back
 * through refresh().
 */
#include "download_list_window.h"

#include "desktop.h"
#include "download/progress.h"
#include "screen_style.h"

#include <filesystem>
#include <memory>
#include <string>

namespace velmora::shell {
namespace {

// When a download started, in the user's time zone: "2027-01-02 04:31".
std::string when(std::int64_t started) {
    // GLib returns null for a time it cannot represent; the row then shows no start time instead
    // of failing.
    GDateTime* time = g_date_time_new_from_unix_local(started);
    if (!time) return "";
    gchar* text = g_date_time_format(time, "%Y-%m-%d %H:%M");
    std::string out = text ? text : "";
    g_free(text);
    g_date_time_unref(time);
    return out;
}

// A null style_class leaves the theme's look. Long text is shortened in the middle, so a file name
// keeps its beginning and its extension.
GtkWidget* label(const std::string& text, const char* style_class) {
    GtkWidget* widget = gtk_label_new(text.c_str());
    gtk_label_set_xalign(GTK_LABEL(widget), 0);
    gtk_label_set_ellipsize(GTK_LABEL(widget), PANGO_ELLIPSIZE_MIDDLE);
    if (style_class) gtk_style_context_add_class(gtk_widget_get_style_context(widget), style_class);
    return widget;
}

// A button of a row: what it acts on, and what it does.
struct Action {
    GtkWindow* window;
    // Held by value, since the button outlives the loop in fill() that made it.
    std::filesystem::path file;
    std::uint64_t id;
    App* app;
    DownloadListWindow* list;
    void (*act)(const Action&);
};

GtkWidget* action_button(const char* name, Action action) {
    GtkWidget* button = gtk_button_new_with_label(name);
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    // The closure owns the heap copy of the Action and deletes it when it is itself freed. GLib
    // holds the closure while it runs, so the remove action may destroy its own button through
    // refresh() without losing the Action in the middle of the call.
    g_signal_connect_data(
        button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) noexcept {
            const auto* action = static_cast<const Action*>(data);
            action->act(*action);
        }),
        new Action(std::move(action)),
        [](gpointer data, GClosure*) noexcept { delete static_cast<Action*>(data); },
        GConnectFlags(0));
    return button;
}

} // namespace

DownloadListWindow::DownloadListWindow(GtkWindow* parent, App& app) : parent_(parent), app_(app) {}

DownloadListWindow::~DownloadListWindow() {
    if (window_) gtk_widget_destroy(window_);
}

void DownloadListWindow::build() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // Sets window_ to null when GTK destroys the window, as it does along with the parent. The
    // destructor then has nothing left to destroy and the next present() builds anew. In between,
    // list_ and unsaved_ are stale, so window_ must be tested before they are used.
    g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
    gtk_window_set_title(GTK_WINDOW(window_), "Downloads");
    gtk_window_set_transient_for(GTK_WINDOW(window_), parent_);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(window_), TRUE);
    gtk_window_set_default_size(GTK_WINDOW(window_), 640, 420);
    // The handler hides the window and returns TRUE, which stops GTK from destroying it on close.
    g_signal_connect(window_, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(on_key), this);

    add_screen_style(gtk_widget_get_screen(window_), ".velmora-download-name { font-weight: bold; }"
                                                     ".velmora-download-detail { opacity: 0.7; }");

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    unsaved_ = label("", nullptr);
    // The gtk_widget_show_all in present() would otherwise reveal this line with no error to tell;
    // fill() decides whether it is seen.
    gtk_widget_set_no_show_all(unsaved_, TRUE);
    gtk_widget_set_margin_start(unsaved_, 12);
    gtk_widget_set_margin_top(unsaved_, 8);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_widget_set_vexpand(scrolled, TRUE);
    list_ = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list_), GTK_SELECTION_NONE);
    GtkWidget* placeholder = gtk_label_new("No downloads yet");
    gtk_widget_show(placeholder);
    gtk_list_box_set_placeholder(GTK_LIST_BOX(list_), placeholder);
    gtk_container_add(GTK_CONTAINER(scrolled), list_);
    gtk_box_pack_start(GTK_BOX(box), unsaved_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), scrolled, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
}

void DownloadListWindow::fill() {
    gtk_container_foreach(
        GTK_CONTAINER(list_), [](GtkWidget* row, gpointer) { gtk_widget_destroy(row); }, nullptr);
    const std::string& unsaved = app_.downloads_unsaved();
    gtk_label_set_text(GTK_LABEL(unsaved_), ("The list could not be saved: " + unsaved).c_str());
    gtk_widget_set_visible(unsaved_, !unsaved.empty());

    for (const DownloadRecord& record : app_.downloads()) {
        const std::filesystem::path file = record.path;
        GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
        g_object_set(row, "margin", 8, nullptr);
        GtkWidget* text = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
        gtk_widget_set_hexpand(text, TRUE);
        gtk_box_pack_start(GTK_BOX(text), label(record.name, "velmora-download-name"), FALSE, FALSE,
                           0);
        // A saved file that has since been moved or deleted: Open and Show in folder would do
        // nothing, without a word.
        std::error_code error;
        // The error_code overload does not throw, and a file that cannot be checked counts as not
        // saved. A done record whose file was deleted thus gets the extra note and just the remove
        // button, while a running one gets no buttons.
        const bool saved =
            record.outcome == DownloadOutcome::done && std::filesystem::exists(file, error);
        std::string detail = when(record.started) + " \u00B7 " + download::outcome_text(record);
        if (record.outcome == DownloadOutcome::done && !saved)
            detail += " \u00B7 File moved or deleted";
        gtk_box_pack_start(GTK_BOX(text), label(detail, "velmora-download-detail"), FALSE, FALSE,
                           0);
        gtk_box_pack_start(GTK_BOX(text),
                           label(file.parent_path().string(), "velmora-download-detail"), FALSE,
                           FALSE, 0);
        gtk_box_pack_start(GTK_BOX(row), text, TRUE, TRUE, 0);

        auto button = [&](const char* name, void (*act)(const Action&)) {
            GtkWidget* b =
                action_button(name, {GTK_WINDOW(window_), file, record.id, &app_, this, act});
            gtk_box_pack_start(GTK_BOX(row), b, FALSE, FALSE, 0);
            return b;
        };
        if (saved) {
            button("Open", [](const Action& a) { open_file(a.window, a.file); });
            button("Show in folder", [](const Action& a) { show_in_folder(a.window, a.file); });
        }
        if (record.outcome != DownloadOutcome::running) {
            GtkWidget* remove = button("\u00D7", [](const Action& a) {
                a.app->forget_download(a.id);
                a.list->refresh();
            });
            gtk_widget_set_tooltip_text(remove, "Remove from the list");
        }
        // Appending keeps the order of App::downloads(). The list box wraps each box in a row
        // widget, which is what the clearing at the top of fill() destroys.
        gtk_list_box_insert(GTK_LIST_BOX(list_), row, -1);
    }
    gtk_widget_show_all(list_);
}

void DownloadListWindow::present() {
    if (!window_) build();
    fill();
    gtk_widget_show_all(window_);
    gtk_window_present_with_time(GTK_WINDOW(window_), gtk_get_current_event_time());
}

void DownloadListWindow::refresh() {
    // A hidden window may stay stale, because present() fills it again before showing it.
    if (window_ && gtk_widget_get_visible(window_)) fill();
}

gboolean DownloadListWindow::on_key(GtkWidget* window, GdkEventKey* event, gpointer) noexcept {
    if (event->keyval != GDK_KEY_Escape) return FALSE;
    gtk_widget_hide(window);
    return TRUE;
}

} // namespace velmora::shell
