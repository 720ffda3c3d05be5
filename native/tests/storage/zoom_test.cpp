/*
 * Checks that the zoom level survives a save and a load, and that whatever can't be used as a
 * level loads as 1.0. Levels are limited to the range of the zoom steps but need not be steps
 * themselves. A refused or failed save must leave the last stored level in place.
 */
#include "storage/zoom.h"

#include "storage/file.h"
#include "storage_support.h"
#include "view/zoom_steps.h"

#include <cmath>

namespace velmora {
namespace {

using support::FileSizeLimit;
using support::names_in;
using support::read_text;
using support::TempDir;
using support::write_text;

// settings_test.cpp has a LoadCase with other fields in the same outer namespace; the unnamed
// namespace keeps the two types apart when both are linked into one program.
struct LoadCase {
    const char* name;
    std::string file;
    double level;
};

class LoadZoomTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadZoomTest, ReadsALevelWithinTheSteps) {
    TempDir dir;
    write_text(dir / "zoom.json", GetParam().file);
    EXPECT_DOUBLE_EQ(load_zoom(dir.path()), GetParam().level);
    EXPECT_EQ(read_text(dir / "zoom.json"), GetParam().file) << "loading left the file as it was";
}

// A level out of range is not clamped: 0.5 gives 1.0 rather than 0.67, and 5 gives 1.0 rather than
// 3. The number 1e400 is too large for a double.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadZoomTest,
    ::testing::Values(
        LoadCase{"AStep", R"({"level":1.25})", 1.25},
        LoadCase{"Smallest", R"({"level":0.67})", 0.67}, LoadCase{"Largest", R"({"level":3})", 3.0},
        LoadCase{"BetweenSteps", R"({"level":1.3})", 1.3},
        LoadCase{"OtherMembersSkipped", R"({"x":[1],"level":2,"y":null})", 2.0},
        LoadCase{"BelowTheSteps", R"({"level":0.5})", 1.0},
        LoadCase{"AboveTheSteps", R"({"level":5})", 1.0}, LoadCase{"Zero", R"({"level":0})", 1.0},
        LoadCase{"Negative", R"({"level":-1.5})", 1.0}, LoadCase{"Huge", R"({"level":1e400})", 1.0},
        LoadCase{"String", R"({"level":"1.5"})", 1.0}, LoadCase{"Null", R"({"level":null})", 1.0},
        LoadCase{"Missing", R"({"zoom":1.5})", 1.0}, LoadCase{"BareNumber", "1.5", 1.0},
        LoadCase{"Empty", "", 1.0}, LoadCase{"Truncated", R"({"level":1.5)", 1.0},
        LoadCase{"TextAfterObject", R"({"level":1.5}x)", 1.0},
        LoadCase{"LargerThanTheLimit", std::string(SMALL_FILE_LIMIT, ' ') + R"({"level":1.5})",
                 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadZoom, MissingFileOrDirectoryInPlaceGivesActualSize) {
    TempDir dir;
    EXPECT_DOUBLE_EQ(load_zoom(dir.path()), 1.0);
    std::filesystem::create_directory(dir / "zoom.json");
    EXPECT_DOUBLE_EQ(load_zoom(dir.path()), 1.0);
}

TEST(SaveZoom, EveryStepComesBackAsItWasThroughTheTemporaryFile) {
    TempDir dir;
    for (const double level : view::ZOOM_STEPS) {
        ASSERT_TRUE(save_zoom(dir.path(), level)) << level;
        // Compared exactly, so the decimal text in the file must read back as the same double.
        EXPECT_EQ(load_zoom(dir.path()), level);
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"zoom.json"});
    }
    // 1.1 has no exact binary form, so this shows that the short text is written and not a long
    // run of digits.
    save_zoom(dir.path(), 1.1);
    EXPECT_EQ(read_text(dir / "zoom.json"), R"({"level":1.1})");
}

TEST(SaveZoom, ALevelOutsideTheStepsIsRefusedAndTheFileKept) {
    TempDir dir;
    ASSERT_TRUE(save_zoom(dir.path(), 1.5));
    EXPECT_FALSE(save_zoom(dir.path(), 7.0));
    // NaN compares false with every bound, so a check that only looks for too small or too large
    // would let it through.
    EXPECT_FALSE(save_zoom(dir.path(), std::nan("")));
    EXPECT_EQ(read_text(dir / "zoom.json"), R"({"level":1.5})");
}

TEST(SaveZoom, AFailedWriteKeepsTheLastLevelThatReachedTheFile) {
    TempDir dir;
    ASSERT_TRUE(save_zoom(dir.path(), 1.25));
    {
        FileSizeLimit full_disk(4); // the new content cannot be written
        EXPECT_FALSE(save_zoom(dir.path(), 2.0));
    }
    EXPECT_DOUBLE_EQ(load_zoom(dir.path()), 1.25);
    // Runs after the size limit is lifted, so the missing directory alone makes this save fail.
    EXPECT_FALSE(save_zoom(dir / "gone", 2.0));
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
}

} // namespace
} // namespace velmora
