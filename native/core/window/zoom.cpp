/*
 * Gives the platform's window a zoom level and, when it changes, records it in the state and on
 * disk.
 */
#include "window/zoom.h"

#include "runtime/log.h"
#include "runtime/save_notice.h"
#include "storage/zoom.h"
#include "view/zoom_steps.h"

namespace velmora::window {

void restore_zoom(const AppState& state, Platform& platform) {
    if (state.zoom != view::ACTUAL_SIZE)
        log_failure(platform, "the kept zoom level", platform.set_zoom(state.zoom));
}

void zoom_to(double level, AppState& state, Platform& platform) {
    if (level == state.zoom || !platform.set_zoom(level)) return;
    // Set before saving, so that after a failed write the state still agrees with the window.
    state.zoom = level;
    if (auto saved = save_zoom(state.data_dir, level); !saved)
        tell_failed_save(SavedFile::settings, saved.error(), state, platform);
}

} // namespace velmora::window
