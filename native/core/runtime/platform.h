#pragma once
// What the core asks of the platform: the one interface the shell implements. Everything
// arrives on the shell's one event loop, so nothing here is called from two threads (work handed
// to run_off_thread runs on another, and touches nothing but what it holds). Nothing here
// throws; failures come back as values.

#include "base/result.h"
#include "menu/menu_model.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

class Platform {
public:
    virtual ~Platform() = default;

    // The user's data folder: the data directory's parent.
    virtual Result<std::filesystem::path> user_data_dir() = 0;
    // Builds the application menu from the model; the main window carries it.
    virtual Status build_menu(const menu::MenuModel& model) = 0;
    // Sets the mark of the check item with that id without running its action.
    virtual void set_checked(std::string_view item_id, bool checked) = 0;
    // Creates the window "main" on the start address, with the menu built before. Its web
    // view keeps its own storage under data_dir.
    virtual Status create_main_window(const std::filesystem::path& data_dir) = 0;

    // The main window's operations; each fails with a text once the window is gone.
    // The address of the document its web view shows now; empty when there is none.
    virtual std::string current_url() const = 0;
    // Loads the address in the web view as it stands: the caller has decided it
    // (guard::go_to).
    virtual Status navigate(std::string_view url) = 0;
    // Loads the address the web view shows again, as the web view's own reload does.
    virtual Status reload() = 0;
    // Evaluates the text in the top-level document; no result is awaited.
    virtual Status run_script(std::string_view script) = 0;
    virtual Status unminimize() = 0;
    virtual Status focus() = 0;
    // Sets the zoom level of the web view's pages (1.0 is 100 %).
    virtual Status set_zoom(double level) = 0;
    // Shows the find bar over the page, with the focus in its field.
    virtual Status show_find_bar() = 0;
    // Shows the download list's window in front of the main window.
    virtual Status show_downloads() = 0;
    // One step back or forward in the web view's history; nothing where there is none.
    virtual Status go_back() = 0;
    virtual Status go_forward() = 0;

    // Puts the text on the desktop's clipboard (the one Ctrl+V pastes).
    virtual Status copy_text(std::string_view text) = 0;

    // Opens the complete text of a URL with the system's default handler.
    virtual Status open_url(std::string_view url) = 0;
    // Shows a desktop notification; title and body are plain text.
    virtual Status show_notification(std::string_view title, std::string_view body) = 0;

    // Writes a debug message to the program's log: GLib's, under the domain "Velmora", which
    // shows it only when G_MESSAGES_DEBUG names that domain (or "all"). For what nothing else
    // tells: a failure the program goes on without.
    virtual void debug(std::string_view message) = 0;

    // Runs `work` on a thread of its own, then `done` on the event loop once `work` has
    // returned.
    virtual void run_off_thread(std::move_only_function<void()> work,
                                std::move_only_function<void()> done) = 0;
};

} // namespace velmora
