#pragma once
// Failed saves are told to the user: once per file and run, as a desktop notification
// "Velmora could not save …: <reason>". Every save of a data file that fails calls this: the
// menu actions, the page commands and the window-state tracker.

#include "runtime/app_state.h"
#include "runtime/platform.h"

#include <string_view>

namespace velmora {

// Notifies that saving `file` failed with `reason`, unless this run told of that file before.
// The notification's own failure is ignored.
void tell_failed_save(SavedFile file, std::string_view reason, AppState& state, Platform& platform);

} // namespace velmora
