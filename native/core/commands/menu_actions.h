#pragma once
// What the menu's items do, in one table beside the page commands' (commands/page_commands.h):
// each row is the id of a normal or check item of the menu model (menu/menu_model.h) and the
// function it runs. To add an item's action, add its id to the model and a row here.

#include "commands/page_commands.h"
#include "runtime/app_state.h"
#include "runtime/platform.h"

#include <span>
#include <string>
#include <string_view>

namespace velmora::commands {

struct MenuAction {
    std::string_view id; // the item's id in the menu model, matched exactly
    void (*run)(Context& context);
};

// Every row: go-table ids and "help-scanner" navigate to the store path and focus the window,
// "reload" reloads the page (on the error page: loads the address that failed), "offline" shows
// the saved catalog, "scanner" switches scanner mode, "help-developer" opens the portfolio,
// "find" shows the find bar, "back" and "forward" step through the history, "copy-address"
// copies the page's address (on the error page: the address that failed); "zoom-in",
// "zoom-out" and "zoom-reset" set the next zoom step up,
// down or 100 % and keep it in zoom.json (the shell sends Ctrl+wheel here too).
std::span<const MenuAction> menu_action_table();

// "window.__vlm && window.__vlm.scanner(true)" or "(false)".
std::string scanner_script(bool on);

// Run before the page is printed (true) and once it is (false): what the bridge puts into a
// store page (the scanner's pill, the offline banner) stays off the paper.
std::string printing_script(bool on);

// Runs the row of that id; any other id does nothing. Every error of the platform is ignored; a
// missing window is no error.
void handle_menu_event(std::string_view id, AppState& state, Platform& platform);

} // namespace velmora::commands
