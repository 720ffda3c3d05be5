#pragma once
// Every download of the main window's web view, through one path: the download policy decides
// (download/download_policy.h), the file gets an unused safe name in the user's download folder
// (download/file_name.h) or the place the user picks, and a slim bar under the menu shows each
// download while it runs and when it ends. A failed or cancelled download leaves no partial
// file; a finished one raises a notification when the window is not focused.

#include "download/download_policy.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velmora::shell {

class Downloads {
public:
    // Watches the downloads of `view`, and its navigation actions: made before the navigation
    // hooks are connected, it sees each action before they decide it. The bar is for the caller
    // to pack.
    explicit Downloads(WebKitWebView* view);
    ~Downloads();
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;

    // The bar: hidden while there is nothing to show.
    GtkWidget* bar() const { return bar_; }

    // The context menu's "Save Link As", "Save Image As" and "Download Linked File".
    void start_from_menu(const std::string& url, download::Started started);

    struct Row;

private:
    static void on_started(WebKitWebContext*, WebKitDownload*, gpointer self) noexcept;
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*,
                                     WebKitPolicyDecisionType, gpointer self) noexcept;
    void started(WebKitDownload* download);
    bool user_gesture_for(const std::string& url);
    // The name the engine suggests for the download, or for the PDF viewer's Save the name of
    // the PDF the window shows.
    std::string suggested_name(WebKitDownload* download, const char* suggested) const;
    GtkWindow* window() const;
    void show_row(Row* row);
    void remove_row(Row* row);

    WebKitWebContext* context_;
    WebKitWebView* view_;
    GtkWidget* bar_;
    // The latest navigation actions' addresses and whether a user's action started them.
    std::deque<std::pair<std::string, bool>> navigations_;
    // Addresses the context menu asked to save, until their download starts.
    std::vector<std::string> menu_saves_;
    // Every download not yet dismissed; those with a file are in the bar.
    std::vector<std::unique_ptr<Row>> rows_;

    friend struct Row;
};

// The folder downloads are saved in: the user's XDG download folder, or "Downloads" in the
// home folder when none is set.
std::filesystem::path download_folder();

} // namespace velmora::shell
