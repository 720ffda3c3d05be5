/*
 * Checks that fit_window shrinks a window, and if need be its minimum size, until it fits a
 * monitor together with its frame and bars. The wanted size, the minimum and the room around the
 * window are the same in each case, so only the work area decides the result.
 */
#include "view/window_fit.h"

#include <gtest/gtest.h>

#include <ostream>

namespace velmora::view {

// Stays outside the unnamed namespace, where argument-dependent lookup from GoogleTest can find it
// when a Size comparison fails.
std::ostream& operator<<(std::ostream& out, const Size& s) {
    return out << s.width << "x" << s.height;
}

namespace {

constexpr Size WANTED{1280, 840}, MINIMUM{900, 600};
constexpr Size AROUND{10, 60}; // a frame of 5 on each side, a title bar and a menu bar

struct FitCase {
    const char* name;
    Size work_area;
    Size size;
    Size minimum;
};
void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.name;
}

class FitWindow : public testing::TestWithParam<FitCase> {};

TEST_P(FitWindow, KeepsTheWholeWindowOnTheWorkArea) {
    const auto& c = GetParam();
    const WindowFit fit = fit_window(WANTED, MINIMUM, c.work_area, AROUND);
    EXPECT_EQ(fit.size, c.size);
    EXPECT_EQ(fit.minimum, c.minimum);
    // The second operand allows for a window of at least one pixel: with a work area of 0 the
    // bound is 11, and 1 + 10 just meets it.
    EXPECT_LE(fit.size.width + AROUND.width, std::max(c.work_area.width, AROUND.width + 1));
    EXPECT_LE(fit.size.height + AROUND.height, std::max(c.work_area.height, AROUND.height + 1));
}

// The laptop leaves 768 - 60 = 708 for the height, while 1280 + 10 still fits into 1366. At
// 960x540 the room is 950x480, so the minimum loses height but keeps its width of 900.
INSTANTIATE_TEST_SUITE_P(
    Monitors, FitWindow,
    testing::Values(
        FitCase{"full_hd_keeps_the_wanted_size", {1920, 1080}, WANTED, MINIMUM},
        FitCase{"exactly_enough_room", {1290, 900}, WANTED, MINIMUM},
        FitCase{"full_hd_below_a_panel", {1920, 1040}, WANTED, MINIMUM},
        FitCase{"a_laptop_screen_clamps_the_height", {1366, 768}, {1280, 708}, MINIMUM},
        // 1920x1080 at a scale of 2 is 960x540 logical pixels: even the minimum shrinks.
        FitCase{"full_hd_at_scale_2", {960, 540}, {950, 480}, {900, 480}},
        FitCase{"four_k_at_scale_2_is_full_hd", {1920, 1080}, WANTED, MINIMUM},
        FitCase{"a_tiny_screen", {640, 480}, {630, 420}, {630, 420}},
        FitCase{"no_room_at_all", {0, 0}, {1, 1}, {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora::view
