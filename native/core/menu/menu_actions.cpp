/*
 * Carries out chosen menu items by id: handle_menu_event() tries the fixed ids first and then the
 * go table. Helpers look up the main window on each call and skip the window's part when there is
 * none.
 */
#include "menu/menu_actions.h"

#include "config/addresses.h"
#include "config/developer.h"
#include "config/urls.h"
#include "menu/menu_model.h"
#include "storage/settings.h"

#include <algorithm>

namespace velmora::menu {
namespace {

Window* main_window(Platform& platform) {
    return platform.find_window(config::MAIN_WINDOW);
}

void site_navigation(std::string_view path, Platform& platform) {
    Window* window = main_window(platform);
    const auto site = config::site_url();
    // Resolves a path such as "/cart" against the store site; a path that does not parse leaves
    // the window where it is.
    auto target = url::parse(path, &site);
    if (!window || !target) return;
    (void)window->navigate(target->href());
    (void)window->focus();
}

void reload(Platform& platform) {
    if (Window* window = main_window(platform)) (void)window->run_script(RELOAD_SCRIPT);
}

void show_saved_catalog(Platform& platform) {
    if (Window* window = main_window(platform))
        (void)window->navigate(config::offline_url().href());
}

void switch_scanner_mode(AppState& state, Platform& platform) {
    // State, settings and menu mark change even without a window; the page is told last, with the
    // same new value.
    const bool on = !state.scanner();
    state.set_scanner(on);
    save_settings(state.data_dir(), Settings{.scanner = on});
    state.set_scanner_mark(on);
    if (Window* window = main_window(platform)) (void)window->run_script(scanner_script(on));
}

void open_portfolio(Platform& platform) {
    (void)platform.open_url(config::read_developer().portfolio);
}

} // namespace

std::string scanner_script(bool on) {
    // The `&&` keeps the script from throwing on a page that has no __vlm object.
    return std::string("window.__vlm && window.__vlm.scanner(") + (on ? "true" : "false") + ")";
}

void handle_menu_event(std::string_view id, AppState& state, Platform& platform) {
    if (id == RELOAD_ID) return reload(platform);
    if (id == OFFLINE_ID) return show_saved_catalog(platform);
    if (id == SCANNER_ID) return switch_scanner_mode(state, platform);
    if (id == HELP_SCANNER_ID) return site_navigation(HELP_SCANNER_PATH, platform);
    if (id == HELP_DEVELOPER_ID) return open_portfolio(platform);
    auto row = std::ranges::find(GO_TABLE, id, &GoRow::id);
    // An id found nowhere, such as FIND_ID, does nothing here.
    if (row != GO_TABLE.end()) site_navigation(row->path, platform);
}

} // namespace velmora::menu
