#pragma once
// AppState: the running program's state, owned by App (app/app.h) and lent to page commands
// and menu actions. Every call arrives on the shell's one event loop, so nothing here is locked.

#include "storage/settings.h"
#include "view/zoom_steps.h"

#include <filesystem>

namespace velmora {

// What the program writes as the user works: the user's settings (settings.json, and zoom.json
// and window-state.json, which keep the window's zoom, size and place, told as the settings) and
// the saved catalog (saved.json).
enum class SavedFile { settings, catalog };

// Which files' failed saves this run has told the user of (runtime/save_notice.h).
struct SaveNotices {
    bool settings = false;
    bool catalog = false;
};

struct AppState {
    std::filesystem::path data_dir;  // set by the setup step, before the main window exists
    Settings settings;               // the live settings; scanner mode changes at run time
    double zoom = view::ACTUAL_SIZE; // the pages' zoom level, kept in zoom.json
    SaveNotices told = {};
};

} // namespace velmora
