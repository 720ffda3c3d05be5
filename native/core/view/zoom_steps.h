#pragma once
// The zoom levels of the web view, as browsers step through them: Zoom In and Zoom Out (and
// each notch of Ctrl+wheel) go to the next level up or down, Actual Size back to 100 %.

#include <array>

namespace velmora::view {

inline constexpr std::array<double, 12> ZOOM_STEPS{0.67, 0.75, 0.8,  0.9, 1.0, 1.1,
                                                   1.25, 1.5,  1.75, 2.0, 2.5, 3.0};
inline constexpr double ACTUAL_SIZE = 1.0;

// Whether the level lies within the steps (a level between two steps, written by hand, is one).
bool zoom_in_range(double level);

// The next step above or below the level; the largest and smallest steps stay where they are.
double zoom_in(double level);
double zoom_out(double level);

} // namespace velmora::view
