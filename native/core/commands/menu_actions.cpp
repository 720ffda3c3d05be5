/*
 * Carries out what the user chooses in the menu: the id is looked up in a table built at compile
 * time, and the function of its row runs with a context made from the shared state and the
 * platform. Changes of page go through the window guard's go_to, zoom steps through zoom_to, and
 * the rest call the platform directly. No error reaches the caller of the event handler, and one
 * failed step does not stop the steps after it.
 */
#include "commands/menu_actions.h"

#include "config/developer.h"
#include "config/urls.h"
#include "guard/window_guard.h"
#include "menu/menu_model.h"
#include "policy/load_failure.h"
#include "runtime/log.h"
#include "runtime/save_notice.h"
#include "storage/settings.h"
#include "view/zoom_steps.h"
#include "window/zoom.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velmora::commands {
namespace {

// The path is resolved against the site's address, so a row need only give a path. The window is
// focused even when the navigation fails, but a path that does not parse causes neither.
void site_navigation(std::string_view path, Platform& platform) {
    auto target = url::parse(path, &config::site_url());
    if (!target) return;
    log_failure(platform, "the menu's way to " + target->href(),
                guard::go_to(target->href(), platform));
    log_failure(platform, "the focus after it", platform.focus());
}

// The row number is a template argument because the table holds plain function pointers, which
// carry no data: go<2> is a function of its own that opens the path of the third row.
template <std::size_t Row> void go(Context& context) {
    site_navigation(menu::GO_TABLE[Row].path, context.platform);
}

// The web view's own reload, so that a page the engine could not show is asked for again; the
// error page stands for the address that failed.
void reload(Context& context) {
    if (auto failed = policy::failed_address(context.platform.current_url()))
        return log_failure(context.platform, "the reload of " + *failed,
                           guard::go_to(*failed, context.platform));
    log_failure(context.platform, "the reload", context.platform.reload());
}

void show_saved_catalog(Context& context) {
    log_failure(context.platform, "the saved catalog",
                guard::go_to(config::offline_url().href(), context.platform));
}

// The flag in the state decides, not the item's mark: when it is false, the choice sets it to
// true, saves it, marks the item and tells the page. A failed save undoes nothing, so the new mode
// still applies in the running program.
void switch_scanner_mode(Context& context) {
    AppState& state = context.state;
    const bool on = !state.settings.scanner;
    state.settings.scanner = on;
    if (auto saved = save_settings(state.data_dir, state.settings); !saved)
        tell_failed_save(SavedFile::settings, saved.error(), state, context.platform);
    // Set outright rather than toggled, so that the mark agrees with the flag whatever it showed
    // before.
    context.platform.set_checked(menu::SCANNER_ID, on);
    log_failure(context.platform, "the page's scanner mode",
                context.platform.run_script(scanner_script(on)));
}

void help_scanner(Context& context) {
    site_navigation(menu::HELP_SCANNER_PATH, context.platform);
}

void help_developer(Context& context) {
    log_failure(context.platform, "the developer's portfolio",
                context.platform.open_url(config::read_developer().portfolio));
}

void find(Context& context) {
    log_failure(context.platform, "the find bar", context.platform.show_find_bar());
}

void show_downloads(Context& context) {
    log_failure(context.platform, "the download list", context.platform.show_downloads());
}

void back(Context& context) {
    log_failure(context.platform, "the step back", context.platform.go_back());
}

void forward(Context& context) {
    log_failure(context.platform, "the step forward", context.platform.go_forward());
}

// The address the window stands for: on the error page, the one that failed.
void copy_address(Context& context) {
    const std::string shown = context.platform.current_url();
    // With no address to give, the clipboard is left as it was.
    if (shown.empty()) return;
    log_failure(context.platform, "the page's address to the clipboard",
                context.platform.copy_text(policy::failed_address(shown).value_or(shown)));
}

// The next step is worked out from the zoom held in the state; the web view is not asked for its
// own.
void zoom_in(Context& context) {
    window::zoom_to(view::zoom_in(context.state.zoom), context.state, context.platform);
}

void zoom_out(Context& context) {
    window::zoom_to(view::zoom_out(context.state.zoom), context.state, context.platform);
}

void zoom_reset(Context& context) {
    window::zoom_to(view::ACTUAL_SIZE, context.state, context.platform);
}

// The table: the program's own items, then one row for each of the go table's.
template <std::size_t... GoRows> constexpr auto action_table(std::index_sequence<GoRows...>) {
    // The last line expands to one row for each index: with indexes 0 and 1 it adds the rows that
    // run go<0> and go<1>. A new row in the go table therefore needs no change here.
    return std::to_array<MenuAction>({
        {menu::RELOAD_ID, reload},
        {menu::OFFLINE_ID, show_saved_catalog},
        {menu::SCANNER_ID, switch_scanner_mode},
        {menu::HELP_SCANNER_ID, help_scanner},
        {menu::HELP_DEVELOPER_ID, help_developer},
        {menu::FIND_ID, find},
        {menu::DOWNLOADS_ID, show_downloads},
        {menu::BACK_ID, back},
        {menu::FORWARD_ID, forward},
        {menu::COPY_ADDRESS_ID, copy_address},
        {menu::ZOOM_IN_ID, zoom_in},
        {menu::ZOOM_OUT_ID, zoom_out},
        {menu::ZOOM_RESET_ID, zoom_reset},
        MenuAction{menu::GO_TABLE[GoRows].id, go<GoRows>}...,
    });
}

constexpr auto MENU_ACTIONS = action_table(std::make_index_sequence<menu::GO_TABLE.size()>());

} // namespace

// The test before the call makes the script do nothing, instead of throwing, in a document that
// has no `__vlm` object.
std::string scanner_script(bool on) {
    return std::string("window.__vlm && window.__vlm.scanner(") + (on ? "true" : "false") + ")";
}

std::string printing_script(bool on) {
    return std::string("window.__vlm && window.__vlm.printing(") + (on ? "true" : "false") + ")";
}

// The span views a constant with static storage, so it stays valid as long as the program runs.
std::span<const MenuAction> menu_action_table() {
    return MENU_ACTIONS;
}

void handle_menu_event(std::string_view id, AppState& state, Platform& platform) {
    // The search stops at the first match, so a go-table id equal to one of the rows above it
    // would never run its own action.
    auto row = std::ranges::find(MENU_ACTIONS, id, &MenuAction::id);
    if (row == MENU_ACTIONS.end()) return;
    Context context{state, platform};
    row->run(context);
}

} // namespace velmora::commands
