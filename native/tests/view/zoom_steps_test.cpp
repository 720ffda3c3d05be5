/*
 * Checks single zoom steps from chosen levels, then walks ZOOM_STEPS from one end to the other,
 * and last checks which levels count as in range.
 */
#include "view/zoom_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace velmora::view {
namespace {

struct StepCase {
    const char* name;
    double from;
    double in;  // after Zoom In
    double out; // after Zoom Out
};

class ZoomStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(ZoomStepTest, GoesToTheNextStep) {
    EXPECT_DOUBLE_EQ(zoom_in(GetParam().from), GetParam().in);
    EXPECT_DOUBLE_EQ(zoom_out(GetParam().from), GetParam().out);
}

// At either end the level stays where it is. A level within a hair of a step counts as that step:
// 1.1 + 1e-9 zooms out to 1.0, not to 1.1.
INSTANTIATE_TEST_SUITE_P(
    Levels, ZoomStepTest,
    ::testing::Values(StepCase{"ActualSize", 1.0, 1.1, 0.9}, StepCase{"Smallest", 0.67, 0.75, 0.67},
                      StepCase{"Largest", 3.0, 3.0, 2.5},
                      StepCase{"BetweenTwoSteps", 1.3, 1.5, 1.25},
                      // A level read back from its text is a hair off the step's double.
                      StepCase{"AHairAboveAStep", 1.1 + 1e-9, 1.25, 1.0},
                      StepCase{"AHairBelowAStep", 1.25 - 1e-9, 1.5, 1.1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZoomSteps, EveryStepIsReachedFromActualSizeAndBackAgain) {
    double level = ACTUAL_SIZE;
    // The end shows itself by zoom_out returning its argument unchanged, so the exact comparison
    // is what stops the loop.
    while (zoom_out(level) != level)
        level = zoom_out(level);
    EXPECT_DOUBLE_EQ(level, 0.67);
    // The walk down ended on the first step, which is counted here, so visited is also the index
    // of the step that zoom_in should reach next.
    std::size_t visited = 1;
    while (zoom_in(level) != level) {
        level = zoom_in(level);
        EXPECT_DOUBLE_EQ(level, ZOOM_STEPS[visited]);
        ++visited;
    }
    EXPECT_EQ(visited, ZOOM_STEPS.size());
    EXPECT_DOUBLE_EQ(level, 3.0);
}

TEST(ZoomSteps, TheRangeIsTheStepsAndNothingBeyond) {
    EXPECT_TRUE(zoom_in_range(0.67));
    EXPECT_TRUE(zoom_in_range(1.3));
    EXPECT_TRUE(zoom_in_range(3.0));
    EXPECT_FALSE(zoom_in_range(0.5));
    EXPECT_FALSE(zoom_in_range(3.5));
    EXPECT_FALSE(zoom_in_range(0.0));
    EXPECT_FALSE(zoom_in_range(-1.0));
    // NaN fails each ordered comparison, so a check that only rejects levels below or above the
    // limits would let it through.
    EXPECT_FALSE(zoom_in_range(std::nan("")));
    EXPECT_FALSE(zoom_in_range(INFINITY));
}

} // namespace
} // namespace velmora::view
