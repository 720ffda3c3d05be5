/*
 * Drives handle_menu_event with menu item ids against a FakePlatform, whose log records the
 * platform calls as Event values, and compares that log with the expected one in order. The
 * AppState passed in carries the live settings and zoom level, and its data directory is a
 * temporary folder, so the tests can also check what was or was not written to settings.json and
 * zoom.json. Failures are simulated in two ways: by an entry in platform.failures for one
 * operation, or by a data directory that cannot be written. The last test compares the action
 * table with the menu model, so that an item and its action cannot drift apart.
 */
#include "commands/menu_actions.h"

#include "../support/fake_platform.h"
#include "../support/temp_dir.h"
#include "config/developer.h"
#include "config/site.h"
#include "config/urls.h"
#include "menu/menu_model.h"
#include "policy/load_failure.h"
#include "storage/settings.h"
#include "storage/zoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace velmora::commands {
namespace {

namespace fs = std::filesystem;
using namespace menu;
using fake::Event;
using fake::FakePlatform;
using fake::Op;

// A std::string, so that the expected addresses below can be built with +.
const std::string SITE(config::SITE);

// The third field of an Event stays empty here; set_checked is the operation whose expected event
// fills it (see ScannerSwitch::mark).
Event navigated(std::string url) {
    return {Op::navigate, std::move(url), {}};
}
Event focused() {
    return {Op::focus, {}, {}};
}
Event script(std::string text) {
    return {Op::run_script, std::move(text), {}};
}

using support::TempDir;

// The events are the whole expected log, in order, so an empty list demands that the id does
// nothing. The name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
struct ActionCase {
    const char* name;
    std::string id;
    bool has_main;
    std::vector<Event> events;
};
// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const ActionCase& c, std::ostream* out) {
    *out << c.name;
}

class MenuAction : public testing::TestWithParam<ActionCase> {};

// The main window starts at /workspace, which is the address copy-address is expected to copy.
// None of the ids below is the scanner switch, so the flag must stay false and settings.json must
// not appear.
TEST_P(MenuAction, ActsOnTheMainWindow) {
    const auto& c = GetParam();
    TempDir dir;
    AppState state{dir.path(), {}};
    FakePlatform platform;
    if (c.has_main) platform.open_main(SITE + "/workspace");
    handle_menu_event(c.id, state, platform);
    EXPECT_EQ(platform.log, c.events);
    EXPECT_FALSE(state.settings.scanner);
    EXPECT_FALSE(fs::exists(dir.path() / "settings.json"));
}

// Ids match exactly: "Go-Cart", "go-" and "reload " with a trailing space all leave the log empty.
// The go- items expect a focus after the navigation, while offline expects the navigation alone.
// help-developer is the one action expected to work without a main window.
INSTANTIATE_TEST_SUITE_P(
    Ids, MenuAction,
    testing::Values(
        ActionCase{
            "go_workspace", "go-workspace", true, {navigated(SITE + "/workspace"), focused()}},
        ActionCase{"go_scan", "go-scan", true, {navigated(SITE + "/workspace/scan"), focused()}},
        ActionCase{"go_requests",
                   "go-requests",
                   true,
                   {navigated(SITE + "/workspace/requests"), focused()}},
        ActionCase{"go_cart", "go-cart", true, {navigated(SITE + "/cart"), focused()}},
        ActionCase{
            "go_orders", "go-orders", true, {navigated(SITE + "/account/orders"), focused()}},
        ActionCase{"go_search", "go-search", true, {navigated(SITE + "/search"), focused()}},
        ActionCase{"help_scanner_goes_to_scan_page",
                   "help-scanner",
                   true,
                   {navigated(SITE + "/workspace/scan"), focused()}},
        ActionCase{"reload_reloads_the_web_view", "reload", true, {{Op::reload, {}, {}}}},
        ActionCase{"offline_shows_the_saved_catalog",
                   "offline",
                   true,
                   {navigated(config::offline_url().href())}},
        ActionCase{"developer_opens_the_portfolio",
                   "help-developer",
                   true,
                   {{Op::open_url, config::read_developer().portfolio, {}}}},
        ActionCase{"find_shows_the_find_bar", "find", true, {{Op::show_find_bar, {}, {}}}},
        ActionCase{"find_without_main_does_nothing", "find", false, {}},
        ActionCase{
            "downloads_shows_the_download_list", "downloads", true, {{Op::show_downloads, {}, {}}}},
        ActionCase{"downloads_without_main_does_nothing", "downloads", false, {}},
        ActionCase{"back_goes_back", "back", true, {{Op::go_back, {}, {}}}},
        ActionCase{"forward_goes_forward", "forward", true, {{Op::go_forward, {}, {}}}},
        ActionCase{"back_without_main_does_nothing", "back", false, {}},
        ActionCase{"copy_address_copies_the_pages_address",
                   "copy-address",
                   true,
                   {{Op::copy_text, SITE + "/workspace", {}}}},
        ActionCase{"copy_address_without_main_copies_nothing", "copy-address", false, {}},
        ActionCase{"developer_needs_no_window",
                   "help-developer",
                   false,
                   {{Op::open_url, config::read_developer().portfolio, {}}}},
        ActionCase{"go_without_main_does_nothing", "go-cart", false, {}},
        ActionCase{"help_scanner_without_main_does_nothing", "help-scanner", false, {}},
        ActionCase{"reload_without_main_does_nothing", "reload", false, {}},
        ActionCase{"offline_without_main_does_nothing", "offline", false, {}},
        ActionCase{"id_in_other_case", "Go-Cart", true, {}},
        ActionCase{"id_prefix", "go-", true, {}},
        ActionCase{"id_with_trailing_space", "reload ", true, {}},
        ActionCase{"standard_item_name", "quit", true, {}}, ActionCase{"about", "about", true, {}},
        ActionCase{"empty_id", "", true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused call is still logged by the fake, so the log shows that the focus was attempted
// although the navigation before it had failed. An exception that got out of handle_menu_event
// would end the test at that id.
TEST(MenuActionErrors, AFailedNavigationStillFocusesAndNothingEscapes) {
    TempDir dir;
    AppState state{dir.path(), {}};
    FakePlatform platform;
    platform.open_main(SITE + "/workspace");
    platform.failures = {{Op::navigate, "gone"}, {Op::focus, "gone"}, {Op::reload, "gone"}};
    platform.failures[Op::open_url] = "no browser";
    for (auto id : {"go-cart", "reload", "help-developer"})
        handle_menu_event(id, state, platform);
    // Comparing the whole log also proves that no notify event was sent for these four failures.
    EXPECT_EQ(platform.log,
              (std::vector<Event>{navigated(SITE + "/cart"),
                                  focused(),
                                  {Op::reload, {}, {}},
                                  {Op::open_url, config::read_developer().portfolio, {}}}));
    // Nothing is shown of them; the debug log has each.
    EXPECT_EQ(platform.debug_log,
              (std::vector<std::string>{"the menu's way to " + SITE + "/cart: gone",
                                        "the focus after it: gone", "the reload: gone",
                                        "the developer's portfolio: no browser"}));
}

// Reload and Copy Page Address on the error page act on the address that failed.
TEST(MenuActionOnTheErrorPage, ReloadLoadsAndCopyCopiesTheAddressThatFailed) {
    // The window is opened at the address that load_failure_decision builds for a status 500, so
    // the failed address has to be recovered from the page's own one, including its query
    // "?from=search". Reload is then expected as a navigation to that address, not as Op::reload,
    // which would only load the error page again.
    TempDir dir;
    AppState state{dir.path(), {}};
    FakePlatform platform;
    const std::string failed = SITE + "/products/usb-c-port?from=search";
    platform.open_main(
        policy::load_failure_decision(
            {.url = failed, .reason = policy::LoadFailure::Reason::status, .status = 500})
            .url);
    handle_menu_event("copy-address", state, platform);
    handle_menu_event("reload", state, platform);
    EXPECT_EQ(platform.log, (std::vector<Event>{{Op::copy_text, failed, {}}, navigated(failed)}));
}

// Three choices take the flag from false to true, false and true again. Each one fails to save and
// still sets the check mark, giving three set_checked events but a single notice.
TEST(MenuActionErrors, AFailedScannerSwitchIsToldOnceAndTheModeStillSwitches) {
    TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    AppState state{dir.path() / "file", {}}; // no file can be written below a plain file
    FakePlatform platform;
    platform.open_main(SITE + "/workspace");
    for (int i = 0; i < 3; ++i)
        handle_menu_event("scanner", state, platform);
    EXPECT_TRUE(state.settings.scanner);
    const fake::EventLog told = platform.events(Op::notify);
    // Stops the test here if there is no notice, since told[0] is read next.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].text.starts_with("Velmora could not save your settings: ")) << told[0].text;
    // The system's own text for ENOTDIR, which is the error when a path runs through a plain file.
    EXPECT_NE(told[0].text.find("Not a directory"), std::string::npos) << told[0].text;
    EXPECT_EQ(platform.events(Op::set_checked).size(), 3u);
}

// Zoom and settings share one notice. The first zoom-in fails to save and is told, so the text
// names zoom.json; the second zoom-in and the scanner switch fail silently after it. The level
// still goes from 1 to 1.1 to 1.25.
TEST(MenuActionErrors, AFailedZoomSaveIsToldOnceAsTheSettingsAndTheLevelStillChanges) {
    TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    AppState state{dir.path() / "file", {}}; // no file can be written below a plain file
    FakePlatform platform;
    platform.open_main(SITE + "/workspace");
    for (const char* id : {"zoom-in", "zoom-in", "scanner"})
        handle_menu_event(id, state, platform);
    EXPECT_DOUBLE_EQ(state.zoom, 1.25);
    const fake::EventLog told = platform.events(Op::notify);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].text.starts_with("Velmora could not save your settings: ")) << told[0].text;
    EXPECT_NE(told[0].text.find("zoom.json"), std::string::npos) << told[0].text;
}

// Records, at each check mark, what the live flag and settings.json held at that moment.
class ObservingPlatform : public FakePlatform {
public:
    // checked is the value given to the menu item, live the flag in memory, and stored the flag
    // read back from disk at that moment.
    struct Seen {
        bool checked, live, stored;
        bool operator==(const Seen&) const = default;
    };
    // Reads the state and the file before passing the call on, which makes the order visible: a
    // mark set before the save would be recorded with the old stored value.
    void set_checked(std::string_view id, bool checked) override {
        seen.push_back({checked, state->settings.scanner, load_settings(state->data_dir).scanner});
        FakePlatform::set_checked(id, checked);
    }
    std::vector<Seen> seen;
    // Not owned. It must point to the state given to handle_menu_event before the first
    // set_checked, which dereferences it.
    const AppState* state = nullptr;
};

class ScannerSwitch : public testing::Test {
protected:
    // An empty dir means the temporary folder. Only the live flag is set: settings.json does not
    // exist until choose() saves it. Call this before choose(), as it also connects the platform
    // to state_.
    void make_state(bool on, fs::path dir = {}) {
        state_ = AppState{dir.empty() ? dir_.path() : dir, Settings{.scanner = on}};
        platform_.state = &state_;
    }
    void choose() { handle_menu_event("scanner", state_, platform_); }
    Event mark(bool on) { return {Op::set_checked, "scanner", on ? "true" : "false"}; }

    TempDir dir_;
    ObservingPlatform platform_;
    AppState state_;
};

// The one entry in seen is true three times, so flag and file were already switched when the mark
// was set. The script's "window.__vlm &&" makes it do nothing on a page that has no such object.
TEST_F(ScannerSwitch, FlipsSavesMarksThenTellsThePage) {
    platform_.open_main(SITE + "/workspace");
    make_state(false);
    choose();
    EXPECT_TRUE(state_.settings.scanner);
    EXPECT_TRUE(load_settings(dir_.path()).scanner);
    EXPECT_EQ(platform_.seen, (std::vector<ObservingPlatform::Seen>{{true, true, true}}));
    EXPECT_EQ(
        platform_.log,
        (std::vector<Event>{mark(true), script("window.__vlm && window.__vlm.scanner(true)")}));
}

TEST_F(ScannerSwitch, TwiceEndsAsItBegan) {
    platform_.open_main(SITE + "/workspace");
    make_state(true);
    choose();
    choose();
    EXPECT_TRUE(state_.settings.scanner);
    EXPECT_TRUE(load_settings(dir_.path()).scanner);
    EXPECT_EQ(platform_.seen,
              (std::vector<ObservingPlatform::Seen>{{false, false, false}, {true, true, true}}));
    EXPECT_EQ(
        platform_.log,
        (std::vector<Event>{mark(false), script("window.__vlm && window.__vlm.scanner(false)"),
                            mark(true), script("window.__vlm && window.__vlm.scanner(true)")}));
}

// The script is the one step that needs a page, so it alone is absent from the log.
TEST_F(ScannerSwitch, WithoutMainStillFlipsSavesAndMarks) {
    make_state(false);
    choose();
    EXPECT_TRUE(state_.settings.scanner);
    EXPECT_TRUE(load_settings(dir_.path()).scanner);
    EXPECT_EQ(platform_.log, std::vector<Event>{mark(true)});
}

// The parent folder is absent too, and the failed save must not create it. The notice comes first
// in the log, then the mark and the script follow as after a good save.
TEST_F(ScannerSwitch, AFailedSaveChangesNothingElse) {
    platform_.open_main(SITE + "/workspace");
    make_state(false, dir_.path() / "missing" / "dir");
    choose();
    EXPECT_TRUE(state_.settings.scanner);
    EXPECT_FALSE(fs::exists(dir_.path() / "missing"));
    ASSERT_EQ(platform_.log.size(), 3u);
    EXPECT_EQ(platform_.log[0].op, Op::notify); // the failure told (MenuActionErrors)
    // The notice is left out of this comparison and checked above by its operation alone.
    EXPECT_EQ(
        std::vector<Event>(platform_.log.begin() + 1, platform_.log.end()),
        (std::vector<Event>{mark(true), script("window.__vlm && window.__vlm.scanner(true)")}));
}

// An empty file means that zoom.json must not exist afterwards, which differs from a file holding
// the starting level.
struct ZoomCase {
    const char* name;
    double from;
    std::vector<std::string> ids;
    bool has_main;
    bool window_refuses;
    std::vector<std::string> levels_set; // what the window was given, in order
    double kept;                         // the live level after
    std::optional<double> file;          // what zoom.json then reads as, when written
};
void PrintTo(const ZoomCase& c, std::ostream* out) {
    *out << c.name;
}

class ZoomAction : public testing::TestWithParam<ZoomCase> {};

// The case's ids run in turn on one state, so each step starts from the level the last one kept.
// For in_twice, 1.0 goes to 1.1 and then 1.25, and 1.25 is both the live level and the one in
// zoom.json.
TEST_P(ZoomAction, SetsTheNextStepAndKeepsIt) {
    const auto& c = GetParam();
    TempDir dir;
    AppState state{dir.path(), {}, c.from};
    FakePlatform platform;
    if (c.has_main) platform.open_main(SITE + "/workspace");
    if (c.window_refuses) platform.failures[Op::set_zoom] = "no view";
    for (const auto& id : c.ids)
        handle_menu_event(id, state, platform);
    // Includes levels the window refused, because the fake logs a call before it is known to have
    // worked for the caller: the refusing case expects "1.1" here but keeps 1.0 and writes no
    // file.
    std::vector<std::string> set;
    for (const auto& e : platform.events(Op::set_zoom))
        set.push_back(e.text);
    EXPECT_EQ(set, c.levels_set);
    EXPECT_DOUBLE_EQ(state.zoom, c.kept);
    EXPECT_EQ(fs::exists(dir.path() / "zoom.json"), c.file.has_value());
    if (c.file) {
        EXPECT_DOUBLE_EQ(load_zoom(dir.path()), *c.file);
    }
}

// 0.67 and 3.0 are the ends of the steps. There, and on a reset at 1.0, the window is not called
// and no file is written. Levels are passed as short text, "1" rather than "1.0".
INSTANTIATE_TEST_SUITE_P(
    Steps, ZoomAction,
    testing::Values(
        ZoomCase{"in_twice", 1.0, {"zoom-in", "zoom-in"}, true, false, {"1.1", "1.25"}, 1.25, 1.25},
        ZoomCase{"out", 1.0, {"zoom-out"}, true, false, {"0.9"}, 0.9, 0.9},
        ZoomCase{"reset", 1.5, {"zoom-reset"}, true, false, {"1"}, 1.0, 1.0},
        ZoomCase{
            "in_and_reset", 1.0, {"zoom-in", "zoom-reset"}, true, false, {"1.1", "1"}, 1.0, 1.0},
        ZoomCase{"in_at_the_largest_step_does_nothing",
                 3.0,
                 {"zoom-in"},
                 true,
                 false,
                 {},
                 3.0,
                 std::nullopt},
        ZoomCase{"out_at_the_smallest_step_does_nothing",
                 0.67,
                 {"zoom-out"},
                 true,
                 false,
                 {},
                 0.67,
                 std::nullopt},
        ZoomCase{"reset_at_actual_size_does_nothing",
                 1.0,
                 {"zoom-reset"},
                 true,
                 false,
                 {},
                 1.0,
                 std::nullopt},
        ZoomCase{
            "without_main_nothing_changes", 1.0, {"zoom-in"}, false, false, {}, 1.0, std::nullopt},
        ZoomCase{"a_level_the_window_refuses_is_not_kept",
                 1.0,
                 {"zoom-in"},
                 true,
                 true,
                 {"1.1"},
                 1.0,
                 std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The table and the menu model name the same items: a chosen item always does something, and no
// row waits for an item that is not there.
TEST(MenuActionTable, HasOneRowForEveryNormalAndCheckItemOfTheMenu) {
    // Items of other kinds are skipped, as they have no row in the table.
    std::vector<std::string> items;
    for (const auto& menu : build_menu(config::read_developer(), false).menus)
        for (const auto& item : menu.items)
            if (item.kind == ItemKind::normal || item.kind == ItemKind::check)
                items.push_back(item.id);
    std::vector<std::string> rows;
    // The qualified name is needed: inside this unnamed namespace, plain MenuAction is the test
    // fixture above, not the table's row type.
    for (const commands::MenuAction& row : menu_action_table())
        rows.emplace_back(row.id);
    // Sorting makes the order irrelevant, while duplicates still count: an id with two rows but
    // one menu item makes the lists differ.
    std::ranges::sort(items);
    std::ranges::sort(rows);
    EXPECT_EQ(rows, items);
}

} // namespace
} // namespace velmora::commands
