/*
 * Registers the facilities and handlers with the shell and then hands it control through run. The
 * setup step runs later, as a callback from the shell, and ends with the main window. Errors
 * travel back as values up to start_program, which ends the process with them.
 */
#include "app/startup.h"

#include "base/fatal.h"
#include "config/addresses.h"
#include "config/identity.h"
#include "storage/settings.h"

#include <system_error>

namespace velmora {

void start_program(Shell& shell, Handlers handlers) {
    shell.register_single_instance([&shell] { on_second_instance(shell.platform()); });
    shell.register_window_state();
    shell.register_notifications();
    shell.register_url_opening();
    shell.register_command_handler(std::move(handlers.command));
    // The menu handler is moved into the closure because setup runs only after registration; the
    // shell is held by reference and so must outlive the loop.
    shell.register_setup([&shell, menu = std::move(handlers.menu)] {
        if (auto done = setup_app(shell, menu); !done) die("Failed to setup app: " + done.error());
    });
    if (auto ran = shell.run(); !ran)
        die(std::string(config::PACKAGE_DESCRIPTION) + ": " + ran.error());
}

Status setup_app(Shell& shell, const MenuHandler& menu_handler) {
    auto base = shell.user_data_dir();
    if (!base) return fail(base.error());
    auto data_dir = *base / config::IDENTIFIER;

    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    // create_directories reports no error for an existing directory, and an error for a file
    // in the way; check the result anyway, a race could leave anything there.
    if (ec) return fail("cannot create " + data_dir.string() + ": " + ec.message());
    if (!std::filesystem::is_directory(data_dir, ec))
        return fail("cannot create " + data_dir.string() + ": not a directory");

    const Settings settings = load_settings(data_dir);
    const config::Developer developer = config::read_developer();

    auto scanner_item = shell.build_menu(developer, settings.scanner);
    if (!scanner_item) return fail(scanner_item.error());

    // State comes before the window, because pages can call commands from their first load and a
    // call without state is refused.
    shell.register_state(std::make_unique<AppState>(data_dir, *scanner_item, settings));
    if (auto installed = shell.install_menu(); !installed) return installed;
    shell.register_menu_handler(menu_handler);
    return shell.create_main_window();
}

void on_second_instance(Platform& platform) {
    // Looked up at each second start, since one may arrive while no main window exists; then
    // nothing happens.
    Window* window = platform.find_window(config::MAIN_WINDOW);
    if (!window) return;
    (void)window->unminimize();
    (void)window->focus();
}

} // namespace velmora
