/*
 * Drives a WindowStateTracker through a window's life and reads back the file it leaves for the
 * next start. A test seeds the file if it needs a saved state, calls restore, reports moves, sizes
 * and state changes as a window system would, then calls save; closing stops further recording.
 * The tracker remembers what it read or wrote, so an unchanged state costs no write, and a failed
 * write leaves the state still to be saved.
 */
#include "window/window_state_tracker.h"

#include "../support/fake_platform.h"
#include "../support/temp_dir.h"
#include "storage/file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::window {
namespace {

namespace fs = std::filesystem;
using support::TempDir;

// One monitor at a scale of 1, whose work area holds every size and place below.
const Screen SCREEN{{{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}}, 1, {900, 600}, {16, 48}};
constexpr view::Size FIRST{1280, 840};

// The main window's state as the file holds it after the steps, or nullopt when none is there.
std::optional<WindowState> stored(const fs::path& file) {
    auto text = read_file(file, SMALL_FILE_LIMIT);
    if (!text) return std::nullopt;
    auto states = window_states_from_json(*text);
    // A missing file, unreadable text and a file with no main entry all end as nullopt, so
    // comparing with an expected state simply fails.
    if (!states || !states->contains("main")) return std::nullopt;
    return states->find("main")->second;
}

struct Tracked {
    // Declared first because state and file are initialised from it; members are destroyed in
    // reverse order, so the folder is removed last.
    TempDir dir;
    AppState state{dir.path(), {}};
    fake::FakePlatform platform;
    fs::path file = dir / "window-state.json";

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a tracker reads it.
    void seed(const WindowStates& states) { std::ofstream(file) << window_states_to_json(states); }
    WindowStateTracker tracker() { return {file, "main", state, platform}; }
};

struct StateCase {
    const char* name;
    std::optional<WindowState> saved; // in the file before the window is created
    std::function<void(WindowStateTracker&)> steps;
    WindowState expected; // in the file once the window has closed
};
void PrintTo(const StateCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowStateRules : public testing::TestWithParam<StateCase> {};

// Created, worked with, closed: what the next start finds.
TEST_P(WindowStateRules, StoreWhatTheNextStartRestores) {
    const StateCase& c = GetParam();
    Tracked t;
    if (c.saved) t.seed({{"main", *c.saved}});
    WindowStateTracker tracker = t.tracker();
    (void)tracker.restore(FIRST, SCREEN);
    c.steps(tracker);
    // Saved while shown, then once more as hidden after closing. That last save must leave visible
    // true in the file, or an ordinary close would be stored as a hidden window.
    tracker.save(true, 1);
    tracker.closing();
    tracker.save(false, 1); // hidden on its way out
    EXPECT_EQ(stored(t.file), c.expected);
}

// With its frame it spans to 40 + 1016 = 1056 across and 30 + 748 = 778 down, inside SCREEN, and
// it is above the minimum and at the same scale. Restore therefore hands it back unchanged, and a
// case's steps alone account for a difference.
const WindowState PLAIN{1000, 700, Point{40, 30}, false, true, true, false, 1};

// The state is taken by value, so the shared PLAIN stays as it is and a case spells out just the
// fields that differ.
WindowState with(WindowState state, std::function<void(WindowState&)> change) {
    change(state);
    return state;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, WindowStateRules,
    testing::Values(
        StateCase{"a_first_start_stores_the_default_size",
                  std::nullopt,
                  [](WindowStateTracker&) {},
                  {FIRST.width, FIRST.height, std::nullopt, false, true, true, false, 1}},
        StateCase{"moved_and_resized_in_its_normal_state", PLAIN,
                  [](WindowStateTracker& t) {
                      EXPECT_TRUE(t.moved({100, 80}, true));
                      EXPECT_TRUE(t.resized(1100, 750, true));
                  },
                  with(PLAIN,
                       [](WindowState& s) {
                           s.position = Point{100, 80};
                           s.width = 1100;
                           s.height = 750;
                       })},
        // A line of the download bar too long for the screen made the window wider than the
        // work area: that width is the content's, never kept; a size within it is.
        StateCase{"a_width_over_the_work_area_is_not_kept", PLAIN,
                  [](WindowStateTracker& t) {
                      // The limit of 1900 is inclusive. The refused call changes nothing, so the
                      // stored width and height both come from the second.
                      EXPECT_FALSE(t.resized(2495, 700, true, 1900));
                      EXPECT_TRUE(t.resized(1900, 720, true, 1900));
                  },
                  with(PLAIN,
                       [](WindowState& s) {
                           s.width = 1900;
                           s.height = 720;
                       })},
        StateCase{"maximised_it_keeps_its_own_size_and_place", PLAIN,
                  [](WindowStateTracker& t) {
                      // Once maximised, the screen-filling place and size are refused, so the file
                      // pairs the maximised flag with the 1000 by 700 of the normal state.
                      EXPECT_TRUE(t.state_changed(true, false));
                      EXPECT_FALSE(t.moved({0, 0}, false));
                      EXPECT_FALSE(t.resized(1920, 1040, false));
                  },
                  with(PLAIN, [](WindowState& s) { s.maximized = true; })},
        StateCase{"the_window_system_maximised_it_before_it_reported_so", PLAIN,
                  [](WindowStateTracker& t) {
                      // No state_changed has come yet, so the false argument alone has to keep the
                      // maximised geometry out.
                      EXPECT_FALSE(t.moved({0, 0}, false));
                      EXPECT_FALSE(t.resized(1920, 1040, false));
                  },
                  PLAIN},
        StateCase{"a_restored_maximised_window_keeps_its_saved_normal_size",
                  with(PLAIN, [](WindowState& s) { s.maximized = true; }),
                  [](WindowStateTracker& t) {
                      // Before the window system says it is maximised.
                      EXPECT_FALSE(t.resized(1920, 1040, true));
                  },
                  with(PLAIN, [](WindowState& s) { s.maximized = true; })},
        StateCase{"the_windows_own_full_screen_is_stored", PLAIN,
                  [](WindowStateTracker& t) { EXPECT_TRUE(t.state_changed(false, true)); },
                  with(PLAIN, [](WindowState& s) { s.fullscreen = true; })},
        StateCase{"a_pages_full_screen_is_never_stored", PLAIN,
                  [](WindowStateTracker& t) {
                      // Announced before the window system reports the change, so the tracker can
                      // tell the page's full screen from the window's own. state_changed still
                      // returns true, which does not mean that the flag reaches the file.
                      t.page_full_screen(true);
                      EXPECT_TRUE(t.state_changed(false, true));
                      EXPECT_FALSE(t.resized(1920, 1080, false));
                  },
                  PLAIN},
        StateCase{"after_a_pages_full_screen_the_windows_own_counts_again", PLAIN,
                  [](WindowStateTracker& t) {
                      t.page_full_screen(true);
                      t.state_changed(false, true);
                      // The page lets go and the window system reports full screen ended; the next
                      // full screen is then the window's own and is stored.
                      t.page_full_screen(false);
                      t.state_changed(false, false);
                      t.state_changed(false, true);
                  },
                  with(PLAIN, [](WindowState& s) { s.fullscreen = true; })},
        StateCase{"a_page_leaving_full_screen_keeps_the_windows_own",
                  with(PLAIN, [](WindowState& s) { s.fullscreen = true; }),
                  [](WindowStateTracker& t) {
                      // The window was full screen before the page asked, so the flag has to
                      // survive the page's exit.
                      t.page_full_screen(true);
                      t.state_changed(false, true);
                      t.page_full_screen(false);
                  },
                  with(PLAIN, [](WindowState& s) { s.fullscreen = true; })},
        StateCase{"decorations_taken_off", PLAIN,
                  [](WindowStateTracker& t) { EXPECT_TRUE(t.decorated_changed(false)); },
                  with(PLAIN, [](WindowState& s) { s.decorated = false; })},
        StateCase{"a_window_saved_hidden_opens_visible_and_is_stored_so",
                  with(PLAIN, [](WindowState& s) { s.visible = false; }),
                  [](WindowStateTracker&) {}, PLAIN},
        StateCase{"a_content_not_laid_out_yet_is_no_size", PLAIN,
                  [](WindowStateTracker& t) {
                      // 1 by 1 is refused though neither side is zero, and a single zero side is
                      // enough to refuse 800 by 0.
                      EXPECT_FALSE(t.resized(1, 1, true));
                      EXPECT_FALSE(t.resized(800, 0, true));
                  },
                  PLAIN},
        StateCase{"nothing_is_recorded_once_it_closes", PLAIN,
                  [](WindowStateTracker& t) {
                      // The test body saves and calls closing again after these steps, so a second
                      // closing must change nothing either.
                      t.closing();
                      EXPECT_FALSE(t.moved({5, 5}, true));
                      EXPECT_FALSE(t.resized(640, 480, true));
                      EXPECT_FALSE(t.state_changed(true, true));
                      EXPECT_FALSE(t.decorated_changed(false));
                  },
                  PLAIN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowStateTracker, TheSavedStateIsFittedToTheScreen) {
    Tracked t;
    t.seed({{"main", {4000, 3000, Point{5000, 100}, false, true, true, false, 1}}});
    const WindowState restored = t.tracker().restore(FIRST, SCREEN);
    EXPECT_EQ(restored.position, std::nullopt) << "a place on no monitor";
    EXPECT_LE(restored.width, 1920);
    EXPECT_LE(restored.height, 1080);
}

TEST(WindowStateTracker, AWindowSavedHiddenOpensVisible) {
    Tracked t;
    t.seed({{"main", with(PLAIN, [](WindowState& s) { s.visible = false; })}});
    WindowStateTracker tracker = t.tracker();
    EXPECT_EQ(tracker.restore(FIRST, SCREEN), PLAIN);
    // Closed before it showed: still no hidden window for the next start.
    tracker.moved({1, 1}, true);
    tracker.closing();
    // The seeded file says hidden, so reading visible as true also proves that this save wrote.
    tracker.save(false, 1);
    EXPECT_TRUE(stored(t.file)->visible);
}

TEST(WindowStateTracker, OtherWindowsEntriesAreWrittenBackAsTheyWere) {
    Tracked t;
    // Hidden, at a scale of 2 and under the 900 by 600 minimum: fitting it to the screen would
    // alter it, so equality shows that another window's entry is passed through untouched.
    const WindowState other{300, 200, Point{1, 2}, true, false, false, true, 2};
    t.seed({{"main", PLAIN}, {"other", other}});
    WindowStateTracker tracker = t.tracker();
    (void)tracker.restore(FIRST, SCREEN);
    tracker.moved({7, 8}, true);
    tracker.save(true, 1);
    auto states = window_states_from_json(*read_file(t.file, SMALL_FILE_LIMIT));
    ASSERT_TRUE(states);
    EXPECT_EQ(states->at("other"), other);
    EXPECT_EQ(states->at("main").position, (Point{7, 8}));
}

TEST(WindowStateTracker, AnUnchangedStateIsNotWrittenAgain) {
    Tracked t;
    t.seed({{"main", PLAIN}});
    WindowStateTracker tracker = t.tracker();
    (void)tracker.restore(FIRST, SCREEN);
    // With the file gone, a write would show by bringing it back. The tracker compares with what
    // it remembers, not with the disk.
    fs::remove(t.file);
    tracker.save(true, 1);
    EXPECT_FALSE(fs::exists(t.file)) << "the file already held this state";
    tracker.moved({9, 9}, true);
    tracker.save(true, 1);
    tracker.save(true, 1);
    fs::remove(t.file);
    tracker.save(true, 1);
    EXPECT_FALSE(fs::exists(t.file)) << "written once after the change";
}

TEST(WindowStateTracker, AFailedWriteIsToldOnceAndTriedAgainAtTheNextChange) {
    Tracked t;
    const fs::path folder = t.dir / "gone";
    // The folder does not exist yet and save does not create it, so writing fails. The path has to
    // be set before tracker() passes it on.
    t.file = folder / "window-state.json";
    WindowStateTracker tracker = t.tracker();
    (void)tracker.restore(FIRST, SCREEN);
    tracker.save(true, 1);
    tracker.moved({3, 3}, true);
    tracker.save(true, 1);
    // Two failed saves give one notice. ASSERT stops the test here on a wrong count, since the
    // next check indexes the first event.
    ASSERT_EQ(t.platform.events(fake::Op::notify).size(), 1u);
    EXPECT_TRUE(t.platform.events(fake::Op::notify)[0].text.starts_with(
        "Velmora could not save your settings: cannot write "))
        << t.platform.events(fake::Op::notify)[0].text;
    fs::create_directory(folder);
    // No move has come since the failed save, so the file can hold 3,3 only if that failure left
    // the state marked as unsaved.
    tracker.save(true, 1);
    EXPECT_EQ(stored(t.file)->position, (Point{3, 3})) << "not taken for written";
}

} // namespace
} // namespace velmora::window
