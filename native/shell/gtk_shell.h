/*
 * One object plays both roles: the core drives it through Shell, and reaches windows, links and
 * notifications through the Platform that platform() returns, which is the same object. It owns
 * the state, menu and window and hands out plain pointers and references, so it has to outlive the
 * callbacks set up with it.
 */
#pragma once
// The desktop shell on GTK 3: the application and its event loop, the facilities, the menu bar
// and the one window, behind the core's Shell and Platform interfaces.

#include "app/startup.h"
#include "main_window.h"
#include "menu/menu_model.h"
#include "menu_bar.h"
#include "single_instance.h"

#include <gtk/gtk.h>

#include <memory>

namespace velmora::shell {

class GtkShell final : public Shell, public Platform {
public:
    GtkShell() = default;
    ~GtkShell() override;

    // Shell
    void register_single_instance(std::function<void()> on_second_instance) override;
    void register_window_state() override;
    void register_notifications() override;
    void register_url_opening() override;
    void register_command_handler(CommandHandler handler) override;
    void register_setup(std::function<void()> setup) override;
    Status run() override;
    Result<std::filesystem::path> user_data_dir() override;
    Result<CheckItem*> build_menu(const config::Developer& developer, bool scanner) override;
    void register_state(std::unique_ptr<AppState> state) override;
    Status install_menu() override;
    void register_menu_handler(MenuHandler handler) override;
    Status create_main_window() override;
    Platform& platform() override { return *this; }

    // Platform
    Window* find_window(std::string_view label) override;
    Status open_url(std::string_view url) override;
    Status show_notification(std::string_view title, std::string_view body) override;

private:
    static void on_startup(GApplication*, gpointer self);
    static void on_activate(GApplication*, gpointer self);
    void on_menu_item(std::string_view id);
    void on_standard_item(menu::StandardItem item);
    void show_about();

    GtkApplication* app_ = nullptr;
    std::unique_ptr<SingleInstance> instance_;
    // Single instance is read when run() starts and window state when the window is created, so
    // setting either later has no effect on them; the URL flag is read at each use.
    bool single_instance_ = false, window_state_ = false, notifications_ = false,
         url_opening_ = false;
    std::function<void()> on_second_instance_, setup_;
    CommandHandler command_handler_;
    MenuHandler menu_handler_;
    std::unique_ptr<AppState> state_;
    menu::AboutMetadata about_;
    std::unique_ptr<MenuBar> menu_;
    bool menu_installed_ = false;
    std::unique_ptr<MainWindow> window_;
    // Not owned: GTK keeps the open box, and its destroy handler sets this back to null.
    GtkWidget* about_dialog_ = nullptr;
    bool activated_ = false;
};

} // namespace velmora::shell
