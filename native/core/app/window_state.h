#pragma once
// The window-state record: what the window-state facility keeps of each window between runs,
// its file format, and the check that a saved position still lies on a connected monitor.

#include "base/result.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

// One window's six aspects. Size and position are those of the window when it is neither
// maximised nor full screen, so that leaving either state gives the user's own size back.
struct WindowState {
    int width = 0, height = 0;     // inner size: the web view's area
    std::optional<Point> position; // top-left corner of the frame; none where unknown
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;
    bool operator==(const WindowState&) const = default;
};

// The states of all windows, by label.
using WindowStates = std::map<std::string, WindowState, std::less<>>;

inline constexpr std::string_view WINDOW_STATE_FILE = "window-state.json";

// One compact JSON object keyed by window label.
std::string window_states_to_json(const WindowStates& states);
// The inverse. A document that is not such an object is an error; a window entry whose members
// are missing, mistyped or out of range is dropped, the others are kept.
Result<WindowStates> window_states_from_json(std::string_view json);

// True when the window can still be grabbed there: the 32-pixel band along its top edge lies
// on one monitor from top to bottom, for at least 64 pixels of its width. A window that pokes
// only a sliver into a screen, or whose title bar is above it, cannot be reached.
bool position_on_monitors(Point position, int width, int height, std::span<const Rect> monitors);

// The state to apply at window creation: the size is cut to the largest monitor's, and a saved
// position on no monitor is dropped, so the window takes the system's default place.
WindowState state_to_restore(WindowState saved, std::span<const Rect> monitors);

} // namespace velmora
