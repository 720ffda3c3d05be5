#pragma once
// Every download of the main window's web view, through one path: the window's guard decides
// (guard/window_guard.h), the file gets an unused safe name in the user's download folder
// (download/file_name.h) or the place the user picks, and a slim bar over the page's bottom
// edge shows each download while it runs and when it ends. A failed or cancelled download
// leaves no partial file; each one goes on the program's download list as it starts and ends
// (App::download_started, App::download_ended).

#include "app/app.h"
#include "download/download_policy.h"
#include "runtime/platform.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora::shell {

class Downloads {
public:
    // Watches the downloads of `view`; `app` and `platform` outlive it. The bar is for the
    // caller to pack.
    Downloads(WebKitWebView* view, App& app, Platform& platform);
    ~Downloads();
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;

    // The bar: hidden while there is nothing to show.
    GtkWidget* bar() const { return bar_; }

    // What becomes of an entry of the page's context menu (guard::WindowGuard::menu_entry).
    guard::MenuEntryFate menu_entry(guard::MenuEntry entry) const;
    // The label of the context menu's item that saves `url`, or empty for none.
    std::string_view menu_label(std::string_view url, download::Started started) const;
    // The context menu's "Save Link As", "Save Image As" and "Download Linked File".
    void start_from_menu(const std::string& url, download::Started started);
    // Called when the download list changed: a download started or ended.
    void on_change(std::function<void()> callback) { on_change_ = std::move(callback); }

    struct Row;

private:
    static void on_started(WebKitWebContext*, WebKitDownload*, gpointer self) noexcept;
    void started(WebKitDownload* download);
    // The name the engine suggests for the download, or for the PDF viewer's Save the name of
    // the PDF the window shows.
    std::string suggested_name(WebKitDownload* download, const char* suggested) const;
    GtkWindow* window() const;
    void show_row(Row* row);
    void remove_row(Row* row);
    // The download of `row` ended so: the list is told.
    void ended(const Row& row, DownloadOutcome outcome, std::uint64_t size, std::string_view error);
    void changed() const;

    WebKitWebContext* context_;
    WebKitWebView* view_;
    App& app_;
    Platform& platform_;
    GtkWidget* bar_;
    // Every download not yet dismissed; those with a file are in the bar.
    std::vector<std::unique_ptr<Row>> rows_;
    std::function<void()> on_change_;

    friend struct Row;
};

// The folder downloads are saved in: the user's XDG download folder, or "Downloads" in the
// home folder when none is set.
std::filesystem::path download_folder();

} // namespace velmora::shell
