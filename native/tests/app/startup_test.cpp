#include "app/startup.h"

#include "support/fake_platform.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace velmora {
namespace {

namespace fs = std::filesystem;

using support::TempDir;

// The steps whose return value can report a failure; they are the keys of FakeShell::failures.
enum class Step { user_data_dir, build_menu, install_menu, create_main_window, run };

// Records every call, in order, as a short text; each step can be told to fail.
class FakeShell : public Shell {
public:
    explicit FakeShell(fs::path user_data) : user_data_(std::move(user_data)) {}

    void register_single_instance(std::function<void()> handler) override {
        calls.push_back("single_instance");
        second_instance = std::move(handler);
    }
    void register_window_state() override { calls.push_back("window_state"); }
    void register_notifications() override { calls.push_back("notifications"); }
    void register_url_opening() override { calls.push_back("url_opening"); }
    void register_command_handler(CommandHandler handler) override {
        calls.push_back("command_handler");
        command = std::move(handler);
    }
    // Only stores the step. Its calls therefore appear in the log after "run", not after "setup".
    void register_setup(std::function<void()> step) override {
        calls.push_back("setup");
        setup = std::move(step);
    }
    // Setup runs before the answer is given, so a shell told to fail at Step::run still goes
    // through the whole setup step first.
    Status run() override {
        calls.push_back("run");
        if (setup) setup();
        return answer(Step::run);
    }
    Result<fs::path> user_data_dir() override {
        calls.push_back("user_data_dir");
        // The call is logged before the failure is looked up, so a failing step is itself the last
        // entry in `calls`; SetupStepFails compares against exactly that entry.
        if (auto failed = answer(Step::user_data_dir); !failed) return fail(failed.error());
        return user_data_;
    }
    // The log text carries the requested check mark, so a test on the call order also sees which
    // initial value was asked for. The returned pointer stays owned by `item`, and a second call
    // would destroy the item that the first one handed out.
    Result<CheckItem*> build_menu(const config::Developer&, bool scanner) override {
        calls.push_back(scanner ? "build_menu(checked)" : "build_menu(unchecked)");
        if (auto failed = answer(Step::build_menu); !failed) return fail(failed.error());
        item = std::make_unique<fake::FakeCheckItem>(platform_.log, scanner);
        return item.get();
    }
    // Takes ownership, which keeps the state readable after start_program or setup_app has
    // returned.
    void register_state(std::unique_ptr<AppState> s) override {
        calls.push_back("register_state");
        state = std::move(s);
    }
    Status install_menu() override {
        calls.push_back("install_menu");
        return answer(Step::install_menu);
    }
    void register_menu_handler(MenuHandler handler) override {
        calls.push_back("menu_handler");
        menu = std::move(handler);
    }
    // Copies the scanner flag at this very moment, because a later look at the state could not
    // tell whether the flag was set before or after the window was created.
    Status create_main_window() override {
        calls.push_back("create_main_window");
        // What the window would see at creation.
        scanner_at_window = state ? std::optional(state->scanner()) : std::nullopt;
        return answer(Step::create_main_window);
    }
    Platform& platform() override { return platform_; }

    // Gives the failure text entered for the step, or success when there is none: with
    // failures[Step::run] = "no display", run() fails with "no display" and the other steps
    // succeed.
    Status answer(Step step) const {
        if (auto it = failures.find(step); it != failures.end()) return fail(it->second);
        return {};
    }

    std::vector<std::string> calls;
    std::map<Step, std::string> failures;
    // Empty until the matching register call; run() checks `setup` for that, and tests must check
    // the others before calling them.
    std::function<void()> second_instance, setup;
    CommandHandler command;
    MenuHandler menu;
    // Declared before `state` and so destroyed after it, since the state holds a plain pointer to
    // this item.
    std::unique_ptr<fake::FakeCheckItem> item;
    std::unique_ptr<AppState> state;
    // Has no value if the window was never created, and also if it was created before a state was
    // registered.
    std::optional<bool> scanner_at_window;
    fake::FakePlatform platform_;

private:
    fs::path user_data_;
};

// The handlers keep a reference to `seen`, so the vector must still exist whenever one of them is
// called.
Handlers recording_handlers(std::vector<std::string>& seen) {
    return {
        [&seen](std::string_view name, std::string_view, Window&, AppState&,
                Platform&) -> std::optional<Result<std::string>> {
            seen.push_back("command " + std::string(name));
            return std::nullopt;
        },
        [&seen](std::string_view id, AppState&, Platform&) {
            seen.push_back("menu " + std::string(id));
        },
    };
}

TEST(StartProgram, RegistersFacilitiesHandlersAndSetupInOrderThenSetsUpOnceTheLoopRuns) {
    TempDir tmp;
    FakeShell shell(tmp.path());
    std::vector<std::string> seen;
    start_program(shell, recording_handlers(seen));

    // The first seven entries come from registration and the start of the loop, the last six from
    // the setup step inside run(). The menu is built before the state is registered because the
    // state points to the menu's check item, and the window comes last.
    EXPECT_EQ(shell.calls,
              (std::vector<std::string>{"single_instance", "window_state", "notifications",
                                        "url_opening", "command_handler", "setup", "run",
                                        "user_data_dir", "build_menu(unchecked)", "register_state",
                                        "install_menu", "menu_handler", "create_main_window"}));
}

TEST(StartProgram, TheRegisteredHandlersAreTheProgramsOwn) {
    TempDir tmp;
    FakeShell shell(tmp.path());
    std::vector<std::string> seen;
    start_program(shell, recording_handlers(seen));
    // Stops here if something was not registered: calling an empty std::function throws, and the
    // state is dereferenced below.
    ASSERT_TRUE(shell.command && shell.menu && shell.state);

    auto& window = shell.platform_.add_window("main");
    // "app_version" is a real command name that the program's own table would answer. Getting no
    // value back shows that the handler passed in was the one called and that its answer came
    // through unchanged.
    EXPECT_FALSE(shell.command("app_version", "{}", window, *shell.state, shell.platform_));
    shell.menu("reload", *shell.state, shell.platform_);
    EXPECT_EQ(seen, (std::vector<std::string>{"command app_version", "menu reload"}));
}

TEST(StartProgram, AShellThatCannotRunEndsTheProcessWithItsMessage) {
    TempDir tmp;
    // The block runs in a child process, so the shell is built inside it. The pattern is anchored
    // at both ends and leaves no room for other output on stderr.
    EXPECT_EXIT(
        {
            FakeShell shell(tmp.path());
            shell.failures[Step::run] = "no display";
            std::vector<std::string> seen;
            start_program(shell, recording_handlers(seen));
        },
        testing::ExitedWithCode(1), "^Velmora desktop app: no display\n$");
}

TEST(StartProgram, AFailedSetupStepEndsTheProcessWithItsMessage) {
    TempDir tmp;
    // A plain file with the directory's name makes creating the directory fail in the real file
    // system, so no step of the shell has to be told to fail.
    std::ofstream(tmp.path() / "tech.velmora.desktop") << "in the way";
    EXPECT_EXIT(
        {
            FakeShell shell(tmp.path());
            std::vector<std::string> seen;
            start_program(shell, recording_handlers(seen));
        },
        testing::ExitedWithCode(1), "^Failed to setup app: .*tech\\.velmora\\.desktop.*\n$");
}

TEST(SetupStep, FirstStartCreatesTheDataDirectoryWithItsParentsAndStartsWithScannerOff) {
    TempDir tmp;
    // Neither "missing" nor "share" exists, so three levels have to be created, counting the data
    // directory itself.
    const fs::path user_data = tmp.path() / "missing" / "share";
    FakeShell shell(user_data);
    ASSERT_TRUE(setup_app(shell, {}));

    EXPECT_TRUE(fs::is_directory(user_data / "tech.velmora.desktop"));
    ASSERT_TRUE(shell.state);
    EXPECT_EQ(shell.state->data_dir(), user_data / "tech.velmora.desktop");
    EXPECT_FALSE(shell.state->scanner());
    EXPECT_EQ(shell.state->scanner_item(), shell.item.get());
    EXPECT_FALSE(shell.item->checked());
    // Nothing but the directory is written.
    EXPECT_TRUE(fs::is_empty(user_data / "tech.velmora.desktop"));
}

TEST(SetupStep, AStoredScannerOnChecksTheItemAndIsLiveBeforeTheWindowExists) {
    TempDir tmp;
    fs::create_directories(tmp.path() / "tech.velmora.desktop");
    // The temporary stream is closed at the end of this statement, so the settings are on disk
    // before setup_app reads them.
    std::ofstream(tmp.path() / "tech.velmora.desktop" / "settings.json") << R"({"scanner":true})";
    FakeShell shell(tmp.path());
    ASSERT_TRUE(setup_app(shell, {}));

    EXPECT_TRUE(shell.item->checked());
    // Comparing the optional with true fails for a flag that is off as well as for a state not yet
    // registered.
    EXPECT_EQ(shell.scanner_at_window, true);
    // The check mark was set at creation, not through the item afterwards.
    EXPECT_TRUE(shell.platform_.events(fake::Op::set_checked).empty());
}

struct SetupFailure {
    const char* name;
    Step step;                  // the step told to fail
    bool file_in_the_way;       // instead: a file where the data directory belongs
    std::string_view last_call; // nothing after this call happens
    const char* error;          // the setup step's error contains this
};

class SetupStepFails : public testing::TestWithParam<SetupFailure> {};

TEST_P(SetupStepFails, WithThatErrorAndNothingAfterTheFailingStep) {
    const auto& c = GetParam();
    TempDir tmp;
    FakeShell shell(tmp.path());
    // With a file in the way, no failure is entered for `step`; its value then only matters for
    // the window check at the end.
    if (c.file_in_the_way) {
        std::ofstream(tmp.path() / "tech.velmora.desktop") << "x";
    } else {
        shell.failures[c.step] = c.error;
    }

    auto result = setup_app(shell, {});
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find(c.error), std::string::npos) << result.error();
    ASSERT_FALSE(shell.calls.empty());
    EXPECT_EQ(shell.calls.back(), c.last_call);
    // When creating the window is the failing step, that call has to be in the log; in the other
    // cases it must not be reached.
    if (c.step != Step::create_main_window) {
        EXPECT_EQ(std::count(shell.calls.begin(), shell.calls.end(), "create_main_window"), 0);
    }
}

// The file in the way ends at "user_data_dir" because the directory is created without a shell
// call: the shell names the folder, creation fails, and no menu is built.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupStepFails,
    testing::Values(
        SetupFailure{"no_data_folder", Step::user_data_dir, false, "user_data_dir", "no home"},
        SetupFailure{"file_in_the_way", Step::run, true, "user_data_dir", "tech.velmora.desktop"},
        SetupFailure{"menu_not_built", Step::build_menu, false, "build_menu(unchecked)", "no menu"},
        SetupFailure{"menu_not_installed", Step::install_menu, false, "install_menu", "no bar"},
        SetupFailure{"window_not_created", Step::create_main_window, false, "create_main_window",
                     "no web view"}),
    [](const auto& info) { return std::string(info.param.name); });

// `failures` is given to each window in `windows`. `expected` is the platform's complete log, so
// an empty one means that no window was touched.
struct HandOver {
    const char* name;
    std::vector<std::string> windows;
    fake::Failures failures;
    fake::EventLog expected;
};

class SecondInstance : public testing::TestWithParam<HandOver> {};

TEST_P(SecondInstance, UnminimisesThenFocusesTheMainWindowOnly) {
    const auto& c = GetParam();
    fake::FakePlatform platform;
    for (const auto& label : c.windows)
        platform.add_window(label, "https://store.test/cart").failures = c.failures;
    on_second_instance(platform);
    EXPECT_EQ(platform.log, c.expected);
}

// A failed unminimise expects the same two events as a successful one, so focusing must not depend
// on it. A window labelled "other" is left alone even when it is the only one.
INSTANTIATE_TEST_SUITE_P(Cases, SecondInstance,
                         testing::Values(HandOver{"main_window",
                                                  {"main"},
                                                  {},
                                                  {{fake::Op::unminimize, "main", {}, {}},
                                                   {fake::Op::focus, "main", {}, {}}}},
                                         HandOver{"unminimise_fails",
                                                  {"main"},
                                                  {{fake::Op::unminimize, "gone"}},
                                                  {{fake::Op::unminimize, "main", {}, {}},
                                                   {fake::Op::focus, "main", {}, {}}}},
                                         HandOver{"no_window", {}, {}, {}},
                                         HandOver{"only_another_window", {"other"}, {}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SecondInstance, TheRegisteredHandlerActsOnTheRunningWindow) {
    TempDir tmp;
    FakeShell shell(tmp.path());
    std::vector<std::string> seen;
    start_program(shell, recording_handlers(seen));
    // The window is added after the handler was registered, so the handler has to look it up when
    // called and not at registration.
    shell.platform_.add_window("main", "https://store.test/cart");
    ASSERT_TRUE(shell.second_instance);
    shell.second_instance();
    EXPECT_EQ(shell.platform_.log, (fake::EventLog{{fake::Op::unminimize, "main", {}, {}},
                                                   {fake::Op::focus, "main", {}, {}}}));
}

} // namespace
} // namespace velmora
