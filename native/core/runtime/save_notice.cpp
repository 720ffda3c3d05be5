#include "runtime/save_notice.h"

#include <string>

namespace velmora {

void tell_failed_save(SavedFile file, std::string_view reason, AppState& state,
                      Platform& platform) {
    bool& told = file == SavedFile::settings ? state.told.settings : state.told.catalog;
    if (told) return;
    told = true;
    const std::string_view what =
        file == SavedFile::settings ? "your settings" : "the saved catalog";
    (void)platform.show_notification(
        "Velmora could not save " + std::string(what) + ": " + std::string(reason), "");
}

} // namespace velmora
