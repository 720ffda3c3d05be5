#pragma once
// The zoom level of the main window's pages, beside the rest of what the window keeps between
// runs: the level is live in AppState::zoom and kept in zoom.json (storage/zoom.h).

#include "runtime/app_state.h"
#include "runtime/platform.h"

namespace velmora::window {

// The level kept from the last run, given to the new window; one that cannot take it shows
// 100 %.
void restore_zoom(const AppState& state, Platform& platform);

// Sets the level (a zoom step) and keeps it. A level the window did not take changes nothing;
// one that reached the window is kept, and its failed save is told as the settings' (the zoom
// level is one of the user's settings).
void zoom_to(double level, AppState& state, Platform& platform);

} // namespace velmora::window
