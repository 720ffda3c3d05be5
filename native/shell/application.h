#pragma once
// The GTK application: the event loop, one process per user, and the Platform the core's App
// asks for what it needs. It owns the menu bar, the main window and the About box, and
// delivers every event to the one App: the loop is ready, a menu item was chosen, the program
// was started again. Page calls reach App through the main window's page channel.

#include "about_box.h"
#include "app/app.h"
#include "color_scheme.h"
#include "main_window.h"
#include "menu_bar.h"
#include "runtime/platform.h"
#include "single_instance.h"

#include <gtk/gtk.h>

#include <memory>
#include <optional>

namespace velmora::shell {

class Application final : public Platform {
public:
    Application() = default;
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Runs the program for `app` until its window closes. A second start hands over to the
    // running one and returns at once. An error means the application could not be built or
    // run.
    Status run(App& app);

    Result<std::filesystem::path> user_data_dir() override;
    Status build_menu(const menu::MenuModel& model) override;
    void set_checked(std::string_view item_id, bool checked) override;
    Status create_main_window(const std::filesystem::path& data_dir) override;
    std::string current_url() const override;
    Status navigate(std::string_view url) override;
    Status reload() override;
    Status run_script(std::string_view script) override;
    Status unminimize() override;
    Status focus() override;
    Status set_zoom(double level) override;
    Status show_find_bar() override;
    Status show_downloads() override;
    Status go_back() override;
    Status go_forward() override;
    Status copy_text(std::string_view text) override;
    Status open_url(std::string_view url) override;
    Status show_notification(std::string_view title, std::string_view body) override;
    void debug(std::string_view message) override;
    void run_off_thread(std::move_only_function<void()> work,
                        std::move_only_function<void()> done) override;

private:
    static void on_startup(GApplication*, gpointer self) noexcept;
    static void on_activate(GApplication*, gpointer self) noexcept;
    void on_standard_item(menu::StandardItem item);
    // The main window while it is open, else nullptr.
    MainWindow* window() const;

    App* app_ = nullptr;
    std::filesystem::path cache_dir_; // the program's own cache folder, the web view's cache
    GtkApplication* gtk_app_ = nullptr;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<MenuBar> menu_;
    std::optional<AboutBox> about_;
    ColorSchemeFollower colors_;
    std::unique_ptr<MainWindow> window_;
    bool activated_ = false;
};

} // namespace velmora::shell
