#pragma once
// The download list's window (Tools ▸ Downloads, Ctrl+Shift+Y): every download of this run and
// the earlier ones the program keeps (App::downloads), the newest first, each with its name,
// when it started, how it ended and its folder; "Open" and "Show in folder" for a file that
// was saved, and "Remove from the list". Escape or the close button hides it.

#include "app/app.h"

#include <gtk/gtk.h>

namespace velmora::shell {

class DownloadListWindow {
public:
    // A window of the main window's, made when first shown; `app` outlives it.
    DownloadListWindow(GtkWindow* parent, App& app);
    ~DownloadListWindow();
    DownloadListWindow(const DownloadListWindow&) = delete;
    DownloadListWindow& operator=(const DownloadListWindow&) = delete;

    // Shows the window in front, up to date.
    void present();
    // The list changed: a shown window shows it as it is now.
    void refresh();

private:
    void build();
    void fill();
    static gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer self) noexcept;

    GtkWindow* parent_;
    App& app_;
    GtkWidget* window_ = nullptr;
    GtkWidget* list_ = nullptr;
    GtkWidget* unsaved_ = nullptr; // why the list could not be written, when it could not
};

} // namespace velmora::shell
