#include "commands/menu_actions.h"

#include "config/developer.h"
#include "config/urls.h"
#include "guard/window_guard.h"
#include "menu/menu_model.h"
#include "policy/load_failure.h"
#include "runtime/save_notice.h"
#include "storage/settings.h"
#include "storage/zoom.h"
#include "view/zoom_steps.h"

#include <algorithm>

namespace velmora::commands {
namespace {

void site_navigation(std::string_view path, Platform& platform) {
    auto target = url::parse(path, &config::site_url());
    if (!target) return;
    (void)guard::go_to(target->href(), platform);
    (void)platform.focus();
}

// The web view's own reload, so that a page the engine could not show is asked for again; the
// error page stands for the address that failed.
void reload(Platform& platform) {
    if (auto failed = policy::failed_address(platform.current_url()))
        return (void)guard::go_to(*failed, platform);
    (void)platform.reload();
}

void switch_scanner_mode(AppState& state, Platform& platform) {
    const bool on = !state.settings.scanner;
    state.settings.scanner = on;
    if (auto saved = save_settings(state.data_dir, state.settings); !saved)
        tell_failed_save(SavedFile::settings, saved.error(), state, platform);
    platform.set_checked(menu::SCANNER_ID, on);
    (void)platform.run_script(scanner_script(on));
}

// A level the window did not take changes nothing; one that reached the window is kept.
void zoom_to(double level, AppState& state, Platform& platform) {
    if (level == state.zoom || !platform.set_zoom(level)) return;
    state.zoom = level;
    // The zoom level is one of the user's settings; its failed save is told as theirs.
    if (auto saved = save_zoom(state.data_dir, level); !saved)
        tell_failed_save(SavedFile::settings, saved.error(), state, platform);
}

} // namespace

std::string scanner_script(bool on) {
    return std::string("window.__vlm && window.__vlm.scanner(") + (on ? "true" : "false") + ")";
}

void handle_menu_event(std::string_view id, AppState& state, Platform& platform) {
    if (id == menu::RELOAD_ID) return reload(platform);
    if (id == menu::OFFLINE_ID) return (void)guard::go_to(config::offline_url().href(), platform);
    if (id == menu::SCANNER_ID) return switch_scanner_mode(state, platform);
    if (id == menu::HELP_SCANNER_ID) return site_navigation(menu::HELP_SCANNER_PATH, platform);
    if (id == menu::HELP_DEVELOPER_ID)
        return (void)platform.open_url(config::read_developer().portfolio);
    if (id == menu::FIND_ID) return (void)platform.show_find_bar();
    if (id == menu::ZOOM_IN_ID) return zoom_to(view::zoom_in(state.zoom), state, platform);
    if (id == menu::ZOOM_OUT_ID) return zoom_to(view::zoom_out(state.zoom), state, platform);
    if (id == menu::ZOOM_RESET_ID) return zoom_to(view::ACTUAL_SIZE, state, platform);
    auto row = std::ranges::find(menu::GO_TABLE, id, &menu::GoRow::id);
    if (row != menu::GO_TABLE.end()) site_navigation(row->path, platform);
}

} // namespace velmora::commands
