/*
 * Carries a web view's downloads from WebKit's signals to a finished file, a line in the bar and a
 * record in App. started() asks the guard and makes a Row for a download that may go on. The Row
 * finds a path, perhaps through the chooser, and set_destination() then creates the staging
 * folder, the record and the widgets. WebKit writes into staging until on_finished() moves the
 * file into place or on_failed() discards it. rows_ owns the Rows, and destroying one cancels its
 * download if that has not ended.
 */
#include "downloads.h"

#include "desktop.h"
#include "screen_style.h"

#include "download/file_name.h"
#include "download/progress.h"
#include "download/staging.h"
#include "request_header.h"
#include "runtime/log.h"

#include <algorithm>

namespace velmora::shell {
namespace {

constexpr std::size_t SHOWN_ROWS = 3;

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFreeDeleter>;

GtkWidget* small_button(const char* label) {
    GtkWidget* button = gtk_button_new_with_label(label);
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    return button;
}

constexpr const char* BAR_STYLE =
    ".velmora-downloads { padding: 0 6px; }"
    ".velmora-downloads progressbar trough, .velmora-downloads progressbar progress"
    " { min-height: 4px; }"
    ".velmora-downloads button { padding: 2px 6px; min-height: 0; }"
    ".velmora-download-error { color: #b3261e; }";

} // namespace

std::filesystem::path download_folder() {
    // GLib owns this string, so it is copied into the path and not freed. The folder may not exist
    // yet; on_decide_destination() creates it.
    if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir && *dir)
        return dir;
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

// One download the window shows: its line in the bar and what it knows of its file.
struct Downloads::Row {
    Downloads* owner = nullptr;
    // A reference of the Row's own, taken in started() and released in the destructor.
    WebKitDownload* download = nullptr;
    download::Decision decision = download::Decision::save;
    std::string name;
    std::filesystem::path destination; // where the file goes once it is complete
    std::filesystem::path staging;     // the folder of its own it is written in until then
    bool replace = false;              // the user answered the chooser's Replace
    std::uint64_t record = 0;          // its line in the download list (App::download_started)
    // done tells the destructor and on_failed() that the download has been dealt with, and
    // show_row() that the line may give way. failed keeps on_finished() from placing a file. A
    // download without a staging folder ends with both set, a completed one with done alone.
    bool failed = false, done = false;
    // Null until show_row() calls build(). A null box marks a Row that still waits for its
    // destination and has no line in the bar.
    GtkWidget *box = nullptr, *progress = nullptr, *size = nullptr, *status = nullptr,
              *cancel = nullptr, *open = nullptr, *show = nullptr, *dismiss = nullptr;

    ~Row() {
        if (download) {
            // The handlers go first, so that the cancel below cannot call back into a Row that is
            // being destroyed.
            g_signal_handlers_disconnect_by_data(download, this);
            if (!done) {
                webkit_download_cancel(download);
                if (!staging.empty()) download::discard_staging(staging);
                // The window closes with the download still running.
                if (record)
                    owner->app_.download_ended(record, DownloadOutcome::cancelled, 0, "", true);
            }
            g_object_unref(download);
        }
        if (box) gtk_widget_destroy(box);
    }

    void build() {
        box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
        GtkWidget* icon = gtk_image_new_from_icon_name("folder-download", GTK_ICON_SIZE_MENU);
        GtkWidget* label = gtk_label_new(name.c_str());
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
        gtk_label_set_max_width_chars(GTK_LABEL(label), 48);
        progress = gtk_progress_bar_new();
        gtk_widget_set_size_request(progress, 160, -1);
        gtk_widget_set_valign(progress, GTK_ALIGN_CENTER);
        size = gtk_label_new("");
        status = gtk_label_new("");
        gtk_label_set_ellipsize(GTK_LABEL(status), PANGO_ELLIPSIZE_MIDDLE);
        gtk_widget_set_hexpand(status, TRUE);
        gtk_widget_set_halign(status, GTK_ALIGN_START);
        cancel = small_button("Cancel");
        open = small_button("Open");
        show = small_button("Show in folder");
        dismiss = small_button("\u00D7");
        gtk_widget_set_tooltip_text(dismiss, "Remove from the bar");
        for (GtkWidget* w : {icon, label, progress, size, status})
            gtk_box_pack_start(GTK_BOX(box), w, FALSE, FALSE, 0);
        // Packing from the end runs right to left, so the buttons read Cancel, Open, Show in
        // folder and then this one at the far edge.
        gtk_box_pack_end(GTK_BOX(box), dismiss, FALSE, FALSE, 0);
        for (GtkWidget* w : {show, open, cancel})
            gtk_box_pack_end(GTK_BOX(box), w, FALSE, FALSE, 0);
        g_signal_connect_swapped(cancel, "clicked", G_CALLBACK(on_cancel), this);
        g_signal_connect_swapped(open, "clicked", G_CALLBACK(on_open), this);
        g_signal_connect_swapped(show, "clicked", G_CALLBACK(on_show), this);
        g_signal_connect_swapped(dismiss, "clicked", G_CALLBACK(on_dismiss), this);
        // Shows the whole line before the buttons that do not suit a running download are hidden;
        // in the other order they would reappear.
        gtk_widget_show_all(box);
        gtk_widget_hide(open);
        gtk_widget_hide(show);
        // Removing a running download's line would cancel it: only Cancel does that.
        gtk_widget_hide(dismiss);
    }

    void connect() {
        g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), this);
        g_signal_connect(download, "notify::estimated-progress", G_CALLBACK(on_progress), this);
        g_signal_connect(download, "failed", G_CALLBACK(on_failed), this);
        g_signal_connect(download, "finished", G_CALLBACK(on_finished), this);
    }

    // The download goes to `path` once complete, over a file there only with `replace`; until
    // then it is written in a staging folder beside it (download/staging.h).
    void set_destination(std::filesystem::path path, bool replace_there) {
        // Needs the parent of path, so it must come before path is moved into destination.
        auto folder = download::make_staging_folder(path.parent_path());
        destination = std::move(path);
        replace = replace_there;
        name = destination.filename().string();
        if (!folder) {
            // Told in the bar like any failed download; the engine never starts writing.
            record = owner->app_.download_started(name, destination.string());
            // Must come before end(), which writes to the widgets made here. done is still false,
            // so the trimming in show_row() cannot erase this very Row.
            owner->show_row(this);
            failed = true;
            webkit_download_cancel(download);
            end(folder.error().c_str(), true);
            owner->ended(*this, DownloadOutcome::failed, 0, folder.error());
            return;
        }
        staging = std::move(*folder);
        // WebKit is not to write over anything; replacing a file the user chose is left to
        // place_download() at the very end.
        webkit_download_set_allow_overwrite(download, FALSE);
        webkit_download_set_destination(download, (staging / download::STAGED_NAME).c_str());
        record = owner->app_.download_started(name, destination.string());
        owner->show_row(this);
        owner->changed();
    }

    // Ends the download before it wrote anything, and forgets it.
    void drop() {
        webkit_download_cancel(download);
        done = true;
        // Deletes this Row, so nothing may touch it afterwards. done is set beforehand, which
        // keeps the destructor from cancelling a second time.
        owner->remove_row(this);
    }

    void ask(const std::filesystem::path& proposed) {
        GtkWidget* chooser = gtk_file_chooser_dialog_new(
            "Save File", owner->window(), GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
            GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
        gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser),
                                            proposed.parent_path().c_str());
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), proposed.filename().c_str());
        g_signal_connect(chooser, "response", G_CALLBACK(on_chosen), this);
        // Does not wait for the answer: the download stays without a destination until on_chosen()
        // runs.
        gtk_widget_show(chooser);
    }

    // Turns a running line into an ended one, for success and failure alike. It changes just the
    // widgets and done; the caller reports the outcome through Downloads::ended().
    void end(const char* text, bool error) {
        done = true;
        gtk_widget_hide(cancel);
        gtk_widget_hide(progress);
        gtk_widget_show(dismiss);
        gtk_label_set_text(GTK_LABEL(status), text);
        // An error may name a whole path: shortened to the room the line has, never widening
        // the window; all of it in the tooltip.
        gtk_widget_set_tooltip_text(status, error ? text : nullptr);
        if (error)
            gtk_style_context_add_class(gtk_widget_get_style_context(status),
                                        "velmora-download-error");
    }

    static gboolean on_decide_destination(WebKitDownload*, gchar* suggested,
                                          gpointer data) noexcept {
        auto* row = static_cast<Row*>(data);
        const std::filesystem::path folder = download_folder();
        g_mkdir_with_parents(folder.c_str(), 0755);
        // The suggestion is first made into a file name and then into a path in the folder. If
        // that yields no path, the Row is dropped and leaves no trace in the bar or the list,
        // because both are first told in set_destination().
        auto path = unused_path_in(
            folder, safe_file_name(row->owner->suggested_name(row->download, suggested)));
        if (!path) {
            row->drop();
        } else if (row->decision == download::Decision::ask) {
            row->ask(*path);
        } else {
            row->set_destination(std::move(*path), false);
        }
        // TRUE tells WebKit that the destination is dealt with here, even while the chooser is
        // still open.
        return TRUE;
    }

    static void on_chosen(GtkDialog* dialog, gint response, gpointer data) noexcept {
        auto* row = static_cast<Row*>(data);
        // Read before the dialog is destroyed. An answer other than Save, closing the dialog
        // included, leaves file null and drops the download.
        GText file(response == GTK_RESPONSE_ACCEPT
                       ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))
                       : nullptr);
        gtk_widget_destroy(GTK_WIDGET(dialog));
        if (!file) return row->drop();
        // The chooser asked before it let the user pick a file that is there.
        row->set_destination(file.get(), true);
    }

    static void on_progress(WebKitDownload* download, GParamSpec*, gpointer data) noexcept {
        auto* row = static_cast<Row*>(data);
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(row->progress),
                                      webkit_download_get_estimated_progress(download));
        WebKitURIResponse* response = webkit_download_get_response(download);
        const std::string text =
            download::running_text(webkit_download_get_received_data_length(download),
                                   response ? webkit_uri_response_get_content_length(response) : 0,
                                   webkit_download_get_elapsed_time(download));
        gtk_label_set_text(GTK_LABEL(row->size), text.c_str());
    }

    static void on_failed(WebKitDownload*, GError* error, gpointer data) noexcept {
        auto* row = static_cast<Row*>(data);
        if (row->done) return; // ended already: it could not be given a place
        row->failed = true;
        // What it wrote goes with its staging folder; no file that was there is touched.
        download::discard_staging(row->staging);
        // The bar's Cancel button ends up here as well: on_cancel() merely asks WebKit, which
        // reports the cancel as this error. It is shown without the error style, and the list gets
        // the cancelled outcome with an empty error text.
        const bool cancelled =
            g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
        gtk_widget_hide(row->size);
        const char* text = cancelled ? "Cancelled" : error ? error->message : "Failed";
        row->end(text, !cancelled);
        row->owner->ended(*row, cancelled ? DownloadOutcome::cancelled : DownloadOutcome::failed, 0,
                          cancelled ? "" : text);
    }

    static void on_finished(WebKitDownload*, gpointer data) noexcept {
        auto* row = static_cast<Row*>(data);
        // WebKit emits finished after failed too, and then there is nothing to place.
        if (row->failed) return;
        // Complete: now it takes its place, and only now replaces a file the user chose.
        auto placed = download::place_download(row->staging / download::STAGED_NAME,
                                               row->destination, row->replace);
        if (!placed) {
            download::discard_staging(row->staging);
            row->failed = true;
            row->end(placed.error().c_str(), true);
            row->owner->ended(*row, DownloadOutcome::failed, 0, placed.error());
            return;
        }
        // Open and Show in folder act on this path, so it must be the one place_download() reports
        // rather than the one asked for.
        row->destination = std::move(*placed);
        row->end("Done", false);
        const std::uint64_t received = webkit_download_get_received_data_length(row->download);
        const std::string size = download::size_text(received);
        gtk_label_set_text(GTK_LABEL(row->size), size.c_str());
        gtk_widget_show(row->open);
        gtk_widget_show(row->show);
        row->owner->ended(*row, DownloadOutcome::done, received, "");
    }

    static void on_cancel(Row* row) noexcept { webkit_download_cancel(row->download); }

    static void on_open(Row* row) noexcept { open_file(row->owner->window(), row->destination); }

    static void on_show(Row* row) noexcept {
        show_in_folder(row->owner->window(), row->destination);
    }

    static void on_dismiss(Row* row) noexcept { row->owner->remove_row(row); }
};

Downloads::Downloads(WebKitWebView* view, App& app, Platform& platform)
    : context_(webkit_web_view_get_context(view)), view_(view), app_(app), platform_(platform) {
    add_screen_style(gdk_screen_get_default(), BAR_STYLE);
    bar_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(bar_), "velmora-downloads");
    // Keeps a gtk_widget_show_all on the main window from revealing an empty bar or the hidden
    // buttons inside it.
    gtk_widget_set_no_show_all(bar_, TRUE);
    // The signal belongs to the context, which several views can share, so started() passes over
    // downloads of other views.
    g_signal_connect(context_, "download-started", G_CALLBACK(on_started), this);
}

Downloads::~Downloads() {
    // No new Row can appear once this is disconnected. The Rows are then cleared by hand, while
    // the members they reach through owner are still intact.
    g_signal_handlers_disconnect_by_data(context_, this);
    rows_.clear();
}

std::string Downloads::suggested_name(WebKitDownload* download, const char* suggested) const {
    const char* url = webkit_uri_request_get_uri(webkit_download_get_request(download));
    const char* shown_url = nullptr;
    const char* shown_suggested = nullptr;
    if (WebKitWebResource* shown = webkit_web_view_get_main_resource(view_)) {
        shown_url = webkit_web_resource_get_uri(shown);
        if (WebKitURIResponse* response = webkit_web_resource_get_response(shown))
            shown_suggested = webkit_uri_response_get_suggested_filename(response);
    }
    // A string_view must not be built from a null pointer, so a missing address or name becomes
    // empty text.
    auto text = [](const char* s) { return std::string_view(s ? s : ""); };
    return download::suggested_name(text(url), text(suggested), text(shown_url),
                                    text(shown_suggested));
}

GtkWindow* Downloads::window() const {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view_));
    // For a widget that is not inside a window GTK returns its topmost ancestor or the widget
    // itself; the result is then null.
    return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

guard::MenuEntryFate Downloads::menu_entry(guard::MenuEntry entry) const {
    return app_.window_guard().menu_entry(entry);
}

std::string_view Downloads::menu_label(std::string_view url, download::Started started) const {
    return app_.window_guard().download_menu_label(url, started);
}

void Downloads::start_from_menu(const std::string& url, download::Started started) {
    // Settles whether a download begins at all. One that does comes back through download-started,
    // where started() asks the guard again and the Row takes its own reference, so the one
    // returned here can be dropped.
    switch (app_.window_guard().download_from_menu(url, started)) {
    case download::Decision::hand_off:
        log_failure(platform_, "the hand-off of " + url, platform_.open_url(url));
        return;
    case download::Decision::ask:
    case download::Decision::save:
        // download-started may come before or after the call returns; the guard knows the
        // address then.
        if (WebKitDownload* download = webkit_web_view_download_uri(view_, url.c_str()))
            g_object_unref(download);
        return;
    case download::Decision::refuse:
        return;
    }
}

void Downloads::on_started(WebKitWebContext*, WebKitDownload* download, gpointer self) noexcept {
    static_cast<Downloads*>(self)->started(download);
}

void Downloads::started(WebKitDownload* download) {
    if (webkit_download_get_web_view(download) != view_) return;
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = webkit_uri_request_get_uri(request);
    const std::string url = uri ? uri : "", referer = request_header(request, "Referer"),
                      destination = request_header(request, "Sec-Fetch-Dest");
    const download::Decision decision = app_.window_guard().download_started(
        {.url = url, .referer = referer, .fetch_dest = destination});
    if (decision == download::Decision::refuse || decision == download::Decision::hand_off) {
        // Comes before the hand-off, so the engine stops fetching what the platform is about to
        // open.
        webkit_download_cancel(download);
        if (decision == download::Decision::hand_off)
            log_failure(platform_, "the hand-off of " + url, platform_.open_url(url));
        return;
    }
    auto row = std::make_unique<Row>();
    row->owner = this;
    row->download = WEBKIT_DOWNLOAD(g_object_ref(download));
    row->decision = decision;
    // The handlers keep the Row's address. It stays valid when the unique_ptr moves into rows_ and
    // when the vector grows, since the Row itself does not move.
    row->connect();
    rows_.push_back(std::move(row));
}

void Downloads::show_row(Row* row) {
    row->build();
    // The newest download is the bar's first line.
    gtk_box_pack_start(GTK_BOX(bar_), row->box, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(bar_), row->box, 0);
    // The oldest ended downloads give way to the new one.
    while (std::ranges::count_if(rows_, [](const auto& r) { return r->box != nullptr; }) >
           static_cast<std::ptrdiff_t>(SHOWN_ROWS)) {
        // rows_ is in order of start, so the first ended Row is the oldest. With A done, B
        // running, C done and D new, four lines exceed 3 and A goes. With all four running none is
        // found, and the bar keeps four.
        auto oldest = std::ranges::find_if(rows_, [](const auto& r) { return r->done; });
        if (oldest == rows_.end()) break;
        rows_.erase(oldest);
    }
    gtk_widget_show(bar_);
}

void Downloads::ended(const Row& row, DownloadOutcome outcome, std::uint64_t size,
                      std::string_view error) {
    // record is 0 until set_destination() has reported the start; without a start on the list
    // there is no end to report.
    if (!row.record) return;
    app_.download_ended(row.record, outcome, size, error, gtk_window_is_active(window()) != 0);
    changed();
}

void Downloads::changed() const {
    if (on_change_) on_change_();
}

void Downloads::remove_row(Row* row) {
    // Destroys the Row together with its line, so the caller's pointer is dangling from here on.
    std::erase_if(rows_, [&](const auto& r) { return r.get() == row; });
    // Rows still waiting for a destination have no box and do not keep the bar open.
    if (std::ranges::none_of(rows_, [](const auto& r) { return r->box != nullptr; }))
        gtk_widget_hide(bar_);
}

} // namespace velmora::shell
