#pragma once
// The first window's size and minimum on the monitor it opens on: the wanted size where it
// fits the monitor's work area (the part panels leave free), else clamped to it; the window is
// then centred there. All sizes are the web view's area, in the toolkit's logical pixels.

namespace velmora::view {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct WindowFit {
    Size size;    // the web view's first size
    Size minimum; // the smallest size the user may give it
    bool operator==(const WindowFit&) const = default;
};

// `around` is what the window adds to the web view's area: the menu bar and the window
// manager's frame. A minimum that the work area cannot hold shrinks with it, so that the whole
// window always fits on the monitor.
WindowFit fit_window(Size wanted, Size minimum, Size work_area, Size around);

} // namespace velmora::view
