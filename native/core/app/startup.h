#pragma once
// The program's spine: the start order, the setup step and the second-instance hand-over,
// written against the few things they ask of the shell, so that they run without a display.

#include "app/app_state.h"
#include "app/platform.h"
#include "base/result.h"
#include "config/developer.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// Answers one page command that the access policy let through: a JSON text, an error text,
// or nothing when the name is no command of the program.
using CommandHandler = std::function<std::optional<Result<std::string>>(
    std::string_view name, std::string_view args_json, Window& caller, AppState&, Platform&)>;
// Carries out the menu item with that id.
using MenuHandler = std::function<void(std::string_view id, AppState&, Platform&)>;

// What the start order and the setup step ask of the shell.
class Shell {
public:
    virtual ~Shell() = default;

    // The four facilities, registered in this order before the loop starts.
    virtual void register_single_instance(std::function<void()> on_second_instance) = 0;
    virtual void register_window_state() = 0;
    virtual void register_notifications() = 0;
    virtual void register_url_opening() = 0;
    // Page commands reach the handler from the first page load on.
    virtual void register_command_handler(CommandHandler handler) = 0;
    // Runs once, after the loop is ready and before any window exists.
    virtual void register_setup(std::function<void()> setup) = 0;
    // Runs the event loop until the program ends. An error means the application could not
    // be built or run.
    virtual Status run() = 0;

    // The user's roaming application-data folder (the data directory's parent).
    virtual Result<std::filesystem::path> user_data_dir() = 0;
    // Builds the application menu with the scanner item's mark set as given; yields that item.
    virtual Result<CheckItem*> build_menu(const config::Developer& developer, bool scanner) = 0;
    // Later lookups return this record; it lives until the process ends.
    virtual void register_state(std::unique_ptr<AppState> state) = 0;
    virtual Status install_menu() = 0;
    virtual void register_menu_handler(MenuHandler handler) = 0;
    virtual Status create_main_window() = 0;
    virtual Platform& platform() = 0;
};

struct Handlers {
    CommandHandler command;
    MenuHandler menu;
};

// The start of the process: registers the facilities, the handlers and the setup step in
// order, then runs the shell. Returns when the loop has ended normally; a shell that cannot
// run ends the process with "Velmora desktop app: " and the error, a failed setup step with
// "Failed to setup app: " and the error.
void start_program(Shell& shell, Handlers handlers);

// The setup step: data directory, settings, developer profile, menu, AppState, menu
// handler, main window. Writes nothing but the data directory.
Status setup_app(Shell& shell, const MenuHandler& menu_handler);

// A second start of the program: the main window is un-minimised and focused, nothing else.
void on_second_instance(Platform& platform);

} // namespace velmora
