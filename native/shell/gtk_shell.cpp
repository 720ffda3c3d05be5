/*
 * Runs the GTK application around one main window and connects the core to the desktop. The
 * register calls only store flags, callbacks and the state; run() then creates the application,
 * settles which process is the running one and enters the event loop, whose startup signal calls
 * the setup callback. Creating the window needs the state first, and takes the menu only if it was
 * built and installed by then. Menu clicks and page calls come back through this object, which
 * passes them on with the state and itself as the platform.
 */
#include "gtk_shell.h"

#include "app/window_state.h"
#include "config/identity.h"
#include "desktop.h"
#include "single_instance.h"

#include <string>

namespace velmora::shell {

GtkShell::~GtkShell() {
    // The window goes first, while everything its callbacks reach is still there: page calls use
    // state_ and command_handler_, the window was given a plain pointer to menu_, and an About box
    // destroyed along with it writes to about_dialog_.
    window_.reset();
    if (app_) g_object_unref(app_);
}

void GtkShell::register_single_instance(std::function<void()> on_second_instance) {
    single_instance_ = true;
    on_second_instance_ = std::move(on_second_instance);
}
void GtkShell::register_window_state() {
    window_state_ = true;
}
void GtkShell::register_notifications() {
    notifications_ = true;
}
void GtkShell::register_url_opening() {
    url_opening_ = true;
}
void GtkShell::register_command_handler(CommandHandler handler) {
    command_handler_ = std::move(handler);
}
void GtkShell::register_setup(std::function<void()> setup) {
    setup_ = std::move(setup);
}

Status GtkShell::run() {
    g_set_prgname(std::string(config::IDENTIFIER).c_str());
    // Unlike gtk_init, this reports a missing display by its return value instead of ending the
    // process.
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");

    const std::string identifier(config::IDENTIFIER);
    app_ = gtk_application_new(identifier.c_str(), single_instance_ ? G_APPLICATION_DEFAULT_FLAGS
                                                                    : G_APPLICATION_NON_UNIQUE);
    if (!app_) return fail("the application could not be created");
    g_signal_connect(app_, "startup", G_CALLBACK(on_startup), this);
    g_signal_connect(app_, "activate", G_CALLBACK(on_activate), this);

    // A second start hands over and ends with status 0 before anything else runs: through the
    // session bus when the running process is reachable there (the hand-over then carries the
    // start's activation token, and g_application_run below sends it), else through the lock's
    // socket. The running process gets "activate" or a socket connection.
    if (single_instance_) {
        instance_ = SingleInstance::claim(identifier);
        if (!instance_->primary()) {
            // Registration has to come first, because whether the application is remote is known
            // only afterwards. Remote means falling through to g_application_run with no listener
            // set up; anything else, a failed registration included, uses the socket and returns
            // success without entering the loop.
            if (!g_application_register(G_APPLICATION(app_), nullptr, nullptr) ||
                !g_application_get_is_remote(G_APPLICATION(app_))) {
                instance_->hand_over();
                return {};
            }
        } else {
            instance_->listen([this] {
                if (on_second_instance_) on_second_instance_();
            });
        }
    }
    const int status = g_application_run(G_APPLICATION(app_), 0, nullptr);
    if (status != 0) return fail("the event loop ended with status " + std::to_string(status));
    return {};
}

void GtkShell::on_startup(GApplication*, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    if (shell->notifications_) start_notifications();
    if (shell->setup_) shell->setup_();
}

// The first signal only sets activated_; a second start over the bus sends another, which finds it
// true and calls the callback. A start arriving on the socket bypasses this test, as run() gives
// the listener the callback directly.
void GtkShell::on_activate(GApplication*, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    // The first activation is this process's own start; every later one is a second start.
    if (!shell->activated_) {
        shell->activated_ = true;
        return;
    }
    if (shell->on_second_instance_) shell->on_second_instance_();
}

Result<std::filesystem::path> GtkShell::user_data_dir() {
    const char* dir = g_get_user_data_dir();
    if (!dir || !*dir) return fail("the user's data folder is unknown");
    return std::filesystem::path(dir);
}

// The returned item is a plain pointer obtained from menu_. Building again replaces that bar, so
// an item from an earlier call must not be kept. On failure the previous menu stays, though about_
// already holds the new data.
Result<CheckItem*> GtkShell::build_menu(const config::Developer& developer, bool scanner) {
    const menu::MenuModel model = menu::build_menu(developer, scanner);
    about_ = model.about;
    auto bar = MenuBar::build(
        model, [this](std::string_view id) { on_menu_item(id); },
        [this](menu::StandardItem item) { on_standard_item(item); });
    if (!bar) return fail(bar.error());
    menu_ = std::move(*bar);
    return menu_->scanner_item();
}

void GtkShell::register_state(std::unique_ptr<AppState> state) {
    state_ = std::move(state);
}

// Only marks the menu for use: create_main_window reads the flag once, so installing after the
// window exists does not add a menu to it.
Status GtkShell::install_menu() {
    if (!menu_) return fail("there is no menu to install");
    menu_installed_ = true;
    return {};
}

void GtkShell::register_menu_handler(MenuHandler handler) {
    menu_handler_ = std::move(handler);
}

Status GtkShell::create_main_window() {
    if (!state_) return fail("the application state is not registered");
    MainWindow::Options options;
    options.application = app_;
    options.menu = menu_installed_ ? menu_.get() : nullptr;
    if (window_state_) options.state_file = state_->data_dir() / WINDOW_STATE_FILE;
    options.web_data_dir = state_->data_dir() / "webview";
    options.web_cache_dir = std::filesystem::path(g_get_user_cache_dir()) / config::IDENTIFIER;
    options.platform = this;
    // State and handler are looked up at each call, not captured, so a command handler registered
    // after the window still takes effect.
    options.page_call = [this](MainWindow& window, const PageCall& call) {
        return answer_page_call(call, window, state_.get(), *this, command_handler_);
    };
    auto window = MainWindow::create(std::move(options));
    if (!window) return fail(window.error());
    window_ = std::move(*window);
    return {};
}

Window* GtkShell::find_window(std::string_view label) {
    // The object can outlast its GTK window, so one that is no longer alive counts as not found.
    if (window_ && window_->alive() && window_->label() == label) return window_.get();
    return nullptr;
}

Status GtkShell::open_url(std::string_view url) {
    if (!url_opening_) return fail("URL opening is not available");
    return open_with_default_handler(url);
}

Status GtkShell::show_notification(std::string_view title, std::string_view body) {
    if (!notifications_) return fail("notifications are not available");
    // The qualified name is needed: a plain show_notification would find this method and recurse
    // without end.
    return shell::show_notification(title, body);
}

void GtkShell::on_menu_item(std::string_view id) {
    if (menu_handler_ && state_) menu_handler_(id, *state_, *this);
}

void GtkShell::on_standard_item(menu::StandardItem item) {
    MainWindow* window = window_ && window_->alive() ? window_.get() : nullptr;
    switch (item) {
    case menu::StandardItem::undo:
        if (window) window->edit(WEBKIT_EDITING_COMMAND_UNDO);
        break;
    case menu::StandardItem::redo:
        if (window) window->edit(WEBKIT_EDITING_COMMAND_REDO);
        break;
    case menu::StandardItem::cut:
        if (window) window->edit(WEBKIT_EDITING_COMMAND_CUT);
        break;
    case menu::StandardItem::copy:
        if (window) window->edit(WEBKIT_EDITING_COMMAND_COPY);
        break;
    case menu::StandardItem::paste:
        if (window) window->edit(WEBKIT_EDITING_COMMAND_PASTE);
        break;
    case menu::StandardItem::select_all:
        if (window) window->edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
        break;
    case menu::StandardItem::quit:
        if (window)
            window->close();
        else if (app_)
            g_application_quit(G_APPLICATION(app_));
        break;
    case menu::StandardItem::about:
        show_about();
        break;
    }
}

// The About box: non-modal, the information icon, one OK button, one line per field.
void GtkShell::show_about() {
    // A non-null pointer means the box is still open, so a repeated About raises it instead of
    // stacking a second one.
    if (about_dialog_) {
        gtk_window_present(GTK_WINDOW(about_dialog_));
        return;
    }
    std::string text;
    for (const std::string& line : menu::about_lines(about_)) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    GtkWindow* parent = window_ && window_->alive() ? window_->gtk_window() : nullptr;
    // The text goes through "%s" so that a percent sign in a field is printed, not read as a
    // format.
    about_dialog_ = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                           GTK_BUTTONS_OK, "%s", text.c_str());
    // GTK 3.24 draws no image for the message type any more; the box still shows the icon.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* icon = gtk_image_new_from_icon_name("dialog-information", GTK_ICON_SIZE_DIALOG);
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(about_dialog_), icon);
    gtk_widget_show(icon);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_window_set_title(GTK_WINDOW(about_dialog_), menu::about_title(about_).c_str());
    gtk_window_set_modal(GTK_WINDOW(about_dialog_), FALSE);
    g_signal_connect(about_dialog_, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    // Runs however the box goes, by its button or with its parent, so the pointer does not dangle
    // and the next About builds a new box.
    g_signal_connect(about_dialog_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         static_cast<GtkShell*>(self)->about_dialog_ = nullptr;
                     }),
                     this);
    gtk_widget_show(about_dialog_);
}

} // namespace velmora::shell
