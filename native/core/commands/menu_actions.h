#pragma once
// What the menu's items do: one handler for the id of every chosen normal or check item.

#include "runtime/app_state.h"
#include "runtime/platform.h"

#include <string>
#include <string_view>

namespace velmora::commands {

// "window.__vlm && window.__vlm.scanner(true)" or "(false)".
std::string scanner_script(bool on);

// Compares the id exactly and acts on the main window: go-table ids and "help-scanner"
// navigate to the store path and focus the window, "reload" reloads the page (on the error page:
// loads the address that failed), "offline" shows the saved catalog, "scanner" switches scanner
// mode, "help-developer" opens the portfolio, "find" shows the find bar; "zoom-in", "zoom-out" and
// "zoom-reset" set the next zoom step up, down or 100 % and keep it in zoom.json (the shell sends
// Ctrl+wheel here too).
// Any other id does nothing. Every error of the platform is ignored; a missing window is no error.
void handle_menu_event(std::string_view id, AppState& state, Platform& platform);

} // namespace velmora::commands
