/*
 * Notifies the user of a failed save, using the flags in AppState to do so once per file.
 */
#include "runtime/save_notice.h"

#include "runtime/log.h"

#include <string>

namespace velmora {

void tell_failed_save(SavedFile file, std::string_view reason, AppState& state,
                      Platform& platform) {
    bool& told = file == SavedFile::settings ? state.told.settings : state.told.catalog;
    if (told) return;
    // Set before the notification is tried, so one that fails is logged and not tried again at the
    // next failed save.
    told = true;
    const std::string_view what =
        file == SavedFile::settings ? "your settings" : "the saved catalog";
    const std::string title =
        "Velmora could not save " + std::string(what) + ": " + std::string(reason);
    log_failure(platform, "the notice \"" + title + "\"", platform.show_notification(title, ""));
}

} // namespace velmora
