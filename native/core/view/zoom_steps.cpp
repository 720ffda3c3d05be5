#include "view/zoom_steps.h"

#include <cmath>

namespace velmora::view {
namespace {

// Levels this close count as the same step, so that 1.1 read back from a file is 1.1.
constexpr double SAME = 1e-6;

} // namespace

bool zoom_in_range(double level) {
    return std::isfinite(level) && level >= ZOOM_STEPS.front() - SAME &&
           level <= ZOOM_STEPS.back() + SAME;
}

double zoom_in(double level) {
    for (const double step : ZOOM_STEPS)
        if (step > level + SAME) return step;
    return ZOOM_STEPS.back();
}

double zoom_out(double level) {
    for (auto step = ZOOM_STEPS.rbegin(); step != ZOOM_STEPS.rend(); ++step)
        if (*step < level - SAME) return *step;
    return ZOOM_STEPS.front();
}

} // namespace velmora::view
