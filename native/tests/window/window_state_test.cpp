/*
 * Checks the two halves of remembering windows: states written to JSON and read back, and a saved
 * state fitted to the monitors present now. The reader fails as a whole on text that is no
 * readable object, but drops a single bad entry and keeps the other windows. Fitting adds the
 * frame to the saved size, which covers the web view alone, before it compares with a work area.
 */
#include "window/window_state.h"

#include <gtest/gtest.h>

namespace velmora::window {
namespace {

TEST(WindowStateFile, EverySixAspectsAndTheScaleSurviveARoundTrip) {
    const WindowStates states{
        {"main", {1280, 840, Point{-20, 35}, true, false, false, true, 2}},
        {"other", {900, 600, std::nullopt, false, true, true, false}},
    };
    auto back = window_states_from_json(window_states_to_json(states));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, states);
}

TEST(WindowStateFile, TheFormatIsOneCompactObjectByLabel) {
    EXPECT_EQ(
        window_states_to_json({{"main", {1280, 840, Point{10, 20}, false, true, true, false}}}),
        R"({"main":{"width":1280,"height":840,"x":10,"y":20,"maximized":false,)"
        R"("visible":true,"decorated":true,"fullscreen":false}})");
    // The scale comes last and is absent when left at its default, as in the check above. A state
    // without a position has neither x nor y.
    EXPECT_EQ(
        window_states_to_json({{"main", {1280, 840, std::nullopt, false, true, true, false, 2}}}),
        R"({"main":{"width":1280,"height":840,"maximized":false,)"
        R"("visible":true,"decorated":true,"fullscreen":false,"scale":2}})");
}

// JSON requires the quote, backslash and newline in this label to be escaped; written raw they
// would end the key early or make the text invalid. The 1 by 2 size also shows that the reader
// does not apply the minimum that state_to_restore does.
TEST(WindowStateFile, LabelsAreWrittenAsJsonStrings) {
    const WindowStates states{{"a\"b\\c\n", {1, 2, std::nullopt, false, true, true, false}}};
    auto back = window_states_from_json(window_states_to_json(states));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, states);
}

struct Unreadable {
    const char* name;
    const char* json;
};

class WindowStateFileUnreadable : public testing::TestWithParam<Unreadable> {};

TEST_P(WindowStateFileUnreadable, IsAnError) {
    EXPECT_FALSE(window_states_from_json(GetParam().json));
}

// The array is well-formed JSON, yet the root has to be an object keyed by label. The byte 0xff
// never occurs in UTF-8, and in a label it fails the whole text, not just its entry.
INSTANTIATE_TEST_SUITE_P(Cases, WindowStateFileUnreadable,
                         testing::Values(Unreadable{"empty", ""},
                                         Unreadable{"truncated", R"({"main":{"width":1)"},
                                         Unreadable{"array", R"([{"width":1}])"},
                                         Unreadable{"number", "42"},
                                         Unreadable{"not_utf8", "{\"m\xff\":{}}"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadEntry {
    const char* name;
    const char* entry;
};

class WindowStateEntryDropped : public testing::TestWithParam<BadEntry> {};

TEST_P(WindowStateEntryDropped, WhileTheOtherWindowsAreKept) {
    // The bad entry stands before the good one, so the reader has to go on past it.
    const std::string json = std::string(R"({"bad":)") + GetParam().entry +
                             R"(,"main":{"width":5,"height":6,"maximized":true,"visible":true,)"
                             R"("decorated":false,"fullscreen":false}})";
    auto states = window_states_from_json(json);
    ASSERT_TRUE(states) << states.error();
    EXPECT_EQ(*states, (WindowStates{{"main", {5, 6, std::nullopt, true, true, false, false}}}));
}

// Valid flags for the cases that test another field, so that the named field alone causes the
// drop. It is a macro because adjacent string literals join at compile time, which a variable
// cannot do. It has no leading comma, so the text before it must end with one.
#define FLAGS R"("maximized":false,"visible":true,"decorated":true,"fullscreen":false)"
// The huge width is 2 to the power 32, which would become 0 if cut to 32 bits. A scale of 0 is
// refused in the file, although a state in memory may carry 0 for an unknown scale.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowStateEntryDropped,
    testing::Values(
        BadEntry{"not_an_object", "true"}, BadEntry{"no_width", R"({"height":6,)" FLAGS "}"},
        BadEntry{"zero_height", R"({"width":5,"height":0,)" FLAGS "}"},
        BadEntry{"negative_width", R"({"width":-5,"height":6,)" FLAGS "}"},
        BadEntry{"huge_width", R"({"width":4294967296,"height":6,)" FLAGS "}"},
        BadEntry{"fractional_width", R"({"width":5.5,"height":6,)" FLAGS "}"},
        BadEntry{"width_as_text", R"({"width":"5","height":6,)" FLAGS "}"},
        BadEntry{"x_without_y", R"({"width":5,"height":6,"x":1,)" FLAGS "}"},
        BadEntry{"null_y", R"({"width":5,"height":6,"x":1,"y":null,)" FLAGS "}"},
        BadEntry{"flag_as_number", R"({"width":5,"height":6,"maximized":1,"visible":true,)"
                                   R"("decorated":true,"fullscreen":false})"},
        BadEntry{"zero_scale", R"({"width":5,"height":6,"scale":0,)" FLAGS "}"},
        BadEntry{"scale_as_text", R"({"width":5,"height":6,"scale":"2",)" FLAGS "}"},
        BadEntry{"missing_flag", R"({"width":5,"height":6,"maximized":false,"visible":true,)"
                                 R"("decorated":true})"}),
    [](const auto& info) { return std::string(info.param.name); });
#undef FLAGS

// Two monitors side by side, the second one lower and smaller; the first has a 30-pixel panel
// along its bottom. The window adds 16 by 73 pixels to the web view (frame and menu bar).
const Screen SCREEN{
    {{{0, 0, 1920, 1080}, {0, 0, 1920, 1050}}, {{1920, 200, 1280, 1024}, {1920, 200, 1280, 1024}}},
    1,
    {900, 600},
    {16, 73}};

struct Placement {
    const char* name;
    Point position;
    int width, height;
    std::optional<Point> restored;
};

class SavedPosition : public testing::TestWithParam<Placement> {};

TEST_P(SavedPosition, IsKeptOnAConnectedMonitorWithTheWholeWindowOnItsWorkArea) {
    const auto& c = GetParam();
    // Saved at the screen's own scale, so no conversion mixes with the placement. The sizes fit
    // the work areas and must come through unchanged even when the position is dropped.
    const WindowState saved{c.width, c.height, c.position, false, true, true, false, 1};
    const WindowState restored = state_to_restore(saved, SCREEN);
    EXPECT_EQ(restored.position, c.restored);
    EXPECT_EQ(restored.width, c.width);
    EXPECT_EQ(restored.height, c.height);
}

// With the frame, a 1280 by 840 view takes 1296 by 913 pixels. From x 1700 it would end at 2996,
// so it moves to 1920 - 1296 = 624; at y 700 it moves up to 1050 - 913 = 137. With just 20 pixels
// of its top edge on the first monitor, or its top at 1060, below the work area's end at 1050, the
// place is dropped instead of shifted.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedPosition,
    testing::Values(
        Placement{"first_monitor", {100, 50}, 1280, 840, Point{100, 50}},
        Placement{"second_monitor", {2000, 300}, 1000, 700, Point{2000, 300}},
        Placement{"partly_off_the_right_edge", {1700, 50}, 1280, 840, Point{624, 50}},
        Placement{"partly_off_the_left_edge", {-1000, 50}, 1280, 840, Point{0, 50}},
        Placement{"partly_under_the_panel", {100, 700}, 1280, 840, Point{100, 137}},
        Placement{"monitor_unplugged", {3500, 300}, 1280, 840, std::nullopt},
        Placement{"far_away", {-5000, -5000}, 1280, 840, std::nullopt},
        Placement{"title_bar_above_the_screen", {100, -20}, 1280, 840, std::nullopt},
        Placement{
            "title_bar_in_the_gap_above_the_second_monitor", {2200, 100}, 900, 600, std::nullopt},
        Placement{"only_a_sliver_on_screen", {1900, 50}, 1280, 840, std::nullopt},
        Placement{"bottom_edge", {100, 1060}, 1280, 840, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A size the work area cannot hold (a file edited by hand, or written on a larger screen) is
// cut to it, and one under the minimum grows to it, each side on its own; a size that fits
// is kept.
struct SizeCase {
    const char* name;
    int width, height;
    int want_width, want_height;
};

class SavedSize : public testing::TestWithParam<SizeCase> {};

TEST_P(SavedSize, IsFittedToTheWorkArea) {
    const auto& c = GetParam();
    const WindowState restored =
        state_to_restore({c.width, c.height, Point{0, 0}, false, true, true, false, 1}, SCREEN);
    EXPECT_EQ(restored.width, c.want_width);
    EXPECT_EQ(restored.height, c.want_height);
    EXPECT_EQ(restored.position, Point(0, 0));
}

// The largest view is the work area less the frame: 1920 - 16 = 1904 wide and 1050 - 73 = 977
// high. Exactly that size is kept.
INSTANTIATE_TEST_SUITE_P(Cases, SavedSize,
                         testing::Values(SizeCase{"fits", 1280, 840, 1280, 840},
                                         SizeCase{"as_large_as_the_work_area", 1904, 977, 1904,
                                                  977},
                                         SizeCase{"too_tall", 1280, 32767, 1280, 977},
                                         SizeCase{"too_wide", 65536, 840, 1904, 840},
                                         SizeCase{"under_the_minimum", 400, 300, 900, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

// A state saved at another scale covers the screen as it did; the minimum and the work area
// still hold. At a scale of 2 a 1920 by 1080 screen is 960 by 540 logical pixels.
struct ScaleCase {
    const char* name;
    WindowState saved;
    int scale_now;
    WindowState restored;
};

class SavedScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(SavedScale, TheWindowCoversTheScreenAsItDid) {
    const auto& c = GetParam();
    Screen screen = SCREEN;
    screen.scale = c.scale_now;
    // The work area is halved too, 1050 / 2 = 525 high, while the frame and the minimum stay as in
    // SCREEN.
    if (c.scale_now == 2) screen.monitors = {{{0, 0, 960, 540}, {0, 0, 960, 525}}};
    EXPECT_EQ(state_to_restore(c.saved, screen), c.restored);
}

// From 1 to 2, 1280 by 840 halves to 640 by 420 and grows to the 900 by 600 minimum; the height is
// then cut to 525 - 73 = 452, so the work area wins over the minimum. The place halves to 50,25
// and shifts to 960 - 916 = 44 and 525 - 525 = 0. The result carries the present scale, even when
// the saved one was 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavedScale,
    testing::Values(ScaleCase{"from_2_to_1",
                              {944, 452, Point{0, 0}, false, true, true, false, 2},
                              1,
                              {1888, 904, Point{0, 0}, false, true, true, false, 1}},
                    ScaleCase{"from_1_to_2_held_to_the_work_area",
                              {1280, 840, Point{100, 50}, false, true, true, false, 1},
                              2,
                              {900, 452, Point{44, 0}, false, true, true, false, 2}},
                    ScaleCase{"unknown_scale_taken_as_it_stands",
                              {1000, 700, Point{100, 50}, true, true, true, false, 0},
                              1,
                              {1000, 700, Point{100, 50}, true, true, true, false, 1}},
                    ScaleCase{"same_scale",
                              {1000, 700, std::nullopt, false, true, true, false, 1},
                              1,
                              {1000, 700, std::nullopt, false, true, true, false, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// A default Screen lists no monitors, so no work area can hold the place; the maximised flag needs
// none and is kept.
TEST(SavedPosition, NoMonitorsMeansNoPosition) {
    const WindowState saved{1280, 840, Point{0, 0}, true, true, true, false};
    const WindowState restored = state_to_restore(saved, Screen{});
    EXPECT_FALSE(restored.position);
    EXPECT_TRUE(restored.maximized);
}

} // namespace
} // namespace velmora::window
