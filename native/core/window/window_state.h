#pragma once
// The window-state record: what the window-state facility keeps of each window between runs,
// its file format, and the check that a saved position still lies on a connected monitor.

#include "base/result.h"
#include "view/window_fit.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::window {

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
    int scale = 0; // the desktop's scale the sizes were saved at; 0 where unknown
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

struct Monitor {
    Rect geometry;
    Rect work_area; // the part that panels leave free
    bool operator==(const Monitor&) const = default;
};

// What a window is restored on, in the toolkit's logical pixels.
struct Screen {
    std::vector<Monitor> monitors; // the primary one first
    int scale = 1;                 // the desktop's scale now
    view::Size minimum;            // the web view's smallest size where the work area holds it
    view::Size around;             // what the window adds to the web view: menu bar and frame
};

// The state to apply at window creation. A state saved at another scale is taken at the size
// and place it had on the screen (a window of 960 by 500 at a scale of 2 is 1920 by 1000 at a
// scale of 1). A saved position on no monitor is dropped, so the window takes the system's
// default place. The size is then fitted to the work area of the monitor the window opens on
// (the one its position is on, else the primary one): never under the minimum, never larger
// than the work area (view/window_fit.h); and a window with a position lies wholly on that work
// area, moved the least that takes.
WindowState state_to_restore(WindowState saved, const Screen& screen);

} // namespace velmora::window
