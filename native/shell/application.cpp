#include "application.h"

#include "base/fatal.h"
#include "config/identity.h"
#include "debug_log.h"
#include "desktop.h"
#include "engine_drawing.h"
#include "storage/data_dir.h"

#include <glib/gstdio.h>

#include <memory>
#include <optional>
#include <string>

namespace velmora::shell {
namespace {

const std::string GONE = "the window \"main\" is gone";

// Work for a thread of GIO's pool, and what to do on the event loop once it is done.
struct OffThread {
    std::move_only_function<void()> work;
    std::move_only_function<void()> done;
};

void run_off_thread_work(GTask* task, gpointer, gpointer data, GCancellable*) noexcept {
    static_cast<OffThread*>(data)->work();
    g_task_return_boolean(task, TRUE);
}

void on_off_thread_done(GObject*, GAsyncResult*, gpointer data) noexcept {
    std::unique_ptr<OffThread> job(static_cast<OffThread*>(data));
    job->done();
}

const gchar* accessible_application_name(AtkObject*) noexcept {
    return g_get_application_name();
}

// Assistive technologies list programs by their accessible root, which GTK 3 names after the
// program name; that stays the identifier, the window's class (WM_CLASS) that the desktop entry
// names. The root's class is given the name people see instead.
void name_accessible_application() {
    if (AtkObject* root = atk_get_root())
        ATK_OBJECT_GET_CLASS(root)->get_name = accessible_application_name;
}

// The program's own cache folder, <cache home>/tech.velmora.desktop, made 0700 (whatever the
// umask or an older version left; the web view's HTTP cache holds the store's private answers),
// and made the cache home of this process alone: GLib keeps the cache home it first reads, and
// the engine binds that folder into the web process's sandbox, which would otherwise see every
// program's cache read-write. The environment is put back at once, so that programs started from
// here (the browser a link is handed to) keep the user's own cache home.
std::filesystem::path claim_cache_folder() {
    const char* set = g_getenv("XDG_CACHE_HOME");
    const std::string before = set ? set : "";
    const std::filesystem::path home = before.empty()
                                           ? std::filesystem::path(g_get_home_dir()) / ".cache"
                                           : std::filesystem::path(before);
    const std::filesystem::path own = home / config::IDENTIFIER;
    g_mkdir_with_parents(own.c_str(), 0700);
    g_chmod(own.c_str(), 0700);
    g_setenv("XDG_CACHE_HOME", own.c_str(), TRUE);
    const std::filesystem::path kept = g_get_user_cache_dir();
    if (set)
        g_setenv("XDG_CACHE_HOME", before.c_str(), TRUE);
    else
        g_unsetenv("XDG_CACHE_HOME");
    return kept;
}

} // namespace

Application::~Application() {
    window_.reset();
    about_.reset();
    if (gtk_app_) g_object_unref(gtk_app_);
}

Status Application::run(App& app) {
    app_ = &app;
    cache_dir_ = claim_cache_folder(); // before anything else reads the cache home
    announce_drawing_itself();         // before any thread runs
    g_set_prgname(std::string(config::IDENTIFIER).c_str());
    // The name people see, and the accessible name of the application.
    g_set_application_name(std::string(config::PRODUCT_NAME).c_str());
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
    name_accessible_application();

    const std::string identifier(config::IDENTIFIER);
    gtk_app_ = gtk_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    if (!gtk_app_) return fail("the application could not be created");
    g_signal_connect(gtk_app_, "startup", G_CALLBACK(on_startup), this);
    g_signal_connect(gtk_app_, "activate", G_CALLBACK(on_activate), this);

    // A second start hands over and ends with status 0 before anything else runs, and before
    // any file is read: through the session bus when the running process is reachable there
    // (the hand-over then carries the start's activation token, and g_application_run below
    // sends it), else through the lock's socket. The running process gets "activate" or a
    // socket connection. A start that reaches it by neither ends with an error.
    // The data directory's own lock needs the directory; making it reads no file. Where it
    // cannot be made, the setup step reports why.
    std::optional<std::filesystem::path> data_dir;
    if (auto base = user_data_dir())
        if (auto made = make_data_dir(*base)) data_dir = std::move(*made);
    instance_ = SingleInstance::claim(identifier, data_dir);
    if (!instance_->primary()) {
        if (!g_application_register(G_APPLICATION(gtk_app_), nullptr, nullptr) ||
            !g_application_get_is_remote(G_APPLICATION(gtk_app_))) {
            if (instance_->hand_over()) return {};
            // Never a silent success with no window: the user learns why nothing opened.
            return fail("another " + std::string(config::PRODUCT_NAME) +
                        " uses the data directory and cannot be reached");
        }
    } else {
        instance_->listen([this] { app_->second_start(); });
    }
    const int status = g_application_run(G_APPLICATION(gtk_app_), 0, nullptr);
    // The window is gone; a save of the catalog under way or queued still ends as it would
    // have, rather than being cut off when the process exits.
    while (app.file_work_pending())
        g_main_context_iteration(nullptr, TRUE);
    if (status != 0) return fail("the event loop ended with status " + std::to_string(status));
    return {};
}

void Application::on_startup(GApplication*, gpointer self) noexcept {
    auto* application = static_cast<Application*>(self);
    // A start that did not take the lock runs nothing: g_application_register also starts a
    // process that finds no bus, before that start hands over or fails.
    if (!application->instance_->primary()) return;
    // A click on a notice brings the window back as a second start does.
    start_notifications([application] { application->app_->second_start(); });
    application->colors_.start();
    if (auto started = application->app_->start(); !started)
        die(std::string(SETUP_FAILED) + started.error());
}

void Application::on_activate(GApplication*, gpointer self) noexcept {
    auto* application = static_cast<Application*>(self);
    // The first activation is this process's own start; every later one is a second start.
    if (!application->activated_) {
        application->activated_ = true;
        return;
    }
    application->app_->second_start();
}

Result<std::filesystem::path> Application::user_data_dir() {
    const char* dir = g_get_user_data_dir();
    if (!dir || !*dir) return fail("the user's data folder is unknown");
    return std::filesystem::path(dir);
}

Status Application::build_menu(const menu::MenuModel& model) {
    about_.emplace(model.about);
    auto bar = MenuBar::build(
        model, [this](std::string_view id) { app_->menu_item(id); },
        [this](menu::StandardItem item) { on_standard_item(item); });
    if (!bar) return fail(bar.error());
    menu_ = std::move(*bar);
    return {};
}

void Application::set_checked(std::string_view item_id, bool checked) {
    if (menu_) menu_->set_checked(item_id, checked);
}

Status Application::create_main_window(const std::filesystem::path& data_dir) {
    MainWindow::Options options;
    options.application = gtk_app_;
    options.menu = menu_.get();
    options.web_data_dir = data_dir / "webview";
    options.web_cache_dir = cache_dir_;
    options.app = app_;
    options.platform = this;
    auto window = MainWindow::create(std::move(options));
    if (!window) return fail(window.error());
    window_ = std::move(*window);
    return {};
}

MainWindow* Application::window() const {
    return window_ && window_->alive() ? window_.get() : nullptr;
}

std::string Application::current_url() const {
    return window() ? window()->current_url() : "";
}

Status Application::navigate(std::string_view url) {
    return window() ? window()->load(url) : fail(GONE);
}

Status Application::reload() {
    return window() ? window()->reload() : fail(GONE);
}

Status Application::run_script(std::string_view script) {
    return window() ? window()->run_script(script) : fail(GONE);
}

Status Application::unminimize() {
    return window() ? window()->unminimize() : fail(GONE);
}

Status Application::focus() {
    return window() ? window()->focus() : fail(GONE);
}

Status Application::set_zoom(double level) {
    return window() ? window()->set_zoom(level) : fail(GONE);
}

Status Application::show_find_bar() {
    return window() ? window()->show_find_bar() : fail(GONE);
}

Status Application::show_downloads() {
    return window() ? window()->show_downloads() : fail(GONE);
}

Status Application::go_back() {
    return window() ? window()->go_back() : fail(GONE);
}

Status Application::go_forward() {
    return window() ? window()->go_forward() : fail(GONE);
}

Status Application::copy_text(std::string_view text) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (!clipboard) return fail("there is no clipboard");
    gtk_clipboard_set_text(clipboard, text.data(), static_cast<gint>(text.size()));
    return {};
}

Status Application::open_url(std::string_view url) {
    return open_with_default_handler(url);
}

Status Application::show_notification(std::string_view title, std::string_view body) {
    return shell::show_notification(title, body);
}

void Application::debug(std::string_view message) {
    shell::debug(message);
}

void Application::run_off_thread(std::move_only_function<void()> work,
                                 std::move_only_function<void()> done) {
    auto* job = new OffThread{std::move(work), std::move(done)};
    // The callback runs on this thread's event loop once the work has returned.
    GTask* task = g_task_new(nullptr, nullptr, on_off_thread_done, job);
    g_task_set_task_data(task, job, nullptr);
    g_task_run_in_thread(task, run_off_thread_work);
    g_object_unref(task);
}

void Application::on_standard_item(menu::StandardItem item) {
    MainWindow* main = window();
    switch (item) {
    case menu::StandardItem::undo:
        if (main) main->edit(WEBKIT_EDITING_COMMAND_UNDO);
        break;
    case menu::StandardItem::redo:
        if (main) main->edit(WEBKIT_EDITING_COMMAND_REDO);
        break;
    case menu::StandardItem::cut:
        if (main) main->edit(WEBKIT_EDITING_COMMAND_CUT);
        break;
    case menu::StandardItem::copy:
        if (main) main->edit(WEBKIT_EDITING_COMMAND_COPY);
        break;
    case menu::StandardItem::paste:
        if (main) main->edit(WEBKIT_EDITING_COMMAND_PASTE);
        break;
    case menu::StandardItem::select_all:
        if (main) main->edit(WEBKIT_EDITING_COMMAND_SELECT_ALL);
        break;
    case menu::StandardItem::print:
        if (main) main->print();
        break;
    case menu::StandardItem::quit:
        if (main)
            main->close();
        else
            g_application_quit(G_APPLICATION(gtk_app_));
        break;
    case menu::StandardItem::about:
        if (about_) about_->show(main ? main->gtk_window() : nullptr);
        break;
    }
}

} // namespace velmora::shell
