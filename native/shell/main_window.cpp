#include "main_window.h"

#include "config/addresses.h"
#include "config/asset_table.h"
#include "config/identity.h"
#include "context_menu.h"
#include "download_list_window.h"
#include "downloads.h"
#include "engine_drawing.h"
#include "find_bar.h"
#include "full_screen.h"
#include "link_status.h"
#include "local_scheme.h"
#include "menu_bar.h"
#include "navigation_hooks.h"
#include "page_channel.h"
#include "page_close.h"
#include "page_keys.h"
#include "page_overlay.h"
#include "print_dialog.h"
#include "spelling.h"
#include "view/window_fit.h"
#include "view_controls.h"
#include "window_state_keeper.h"

#include <glib/gstdio.h>

#include <string>
#include <string_view>

namespace velmora::shell {
namespace {

constexpr int INNER_WIDTH = 1280, INNER_HEIGHT = 840;
constexpr int MIN_INNER_WIDTH = 900, MIN_INNER_HEIGHT = 600;
// What the window manager's frame is taken to add before the window has one to measure.
constexpr int FRAME_WIDTH = 16, FRAME_HEIGHT = 48;

const std::string GONE = "the window \"main\" is gone";

void set_icon(GtkWindow* window) {
    if (config::ICON_PNG.empty()) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) return;
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(config::ICON_PNG.data()),
                                config::ICON_PNG.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader))
            gtk_window_set_icon(window, icon);
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
}

// The web view's first size and its minimum on the monitor the window opens on (the primary
// one), in logical pixels: 1280 by 840 where the work area holds it, else as much as it does.
view::WindowFit fit_to_monitor(int menu_height) {
    const view::WindowFit wanted{{INNER_WIDTH, INNER_HEIGHT}, {MIN_INNER_WIDTH, MIN_INNER_HEIGHT}};
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return wanted;
    GdkRectangle area{};
    gdk_monitor_get_workarea(monitor, &area);
    return view::fit_window(wanted.size, wanted.minimum, {area.width, area.height},
                            {FRAME_WIDTH, FRAME_HEIGHT + menu_height});
}

} // namespace

MainWindow::MainWindow(Options options) : options_(std::move(options)) {}

MainWindow::~MainWindow() {
    printing_.reset(); // while the view is still there
    if (window_) {
        g_signal_handlers_disconnect_by_data(window_, this);
        gtk_widget_destroy(GTK_WIDGET(window_));
    }
    if (view_ref_) g_object_unref(view_ref_);
}

Result<std::unique_ptr<MainWindow>> MainWindow::create(Options options) {
    std::unique_ptr<MainWindow> window(new MainWindow(std::move(options)));
    if (auto built = window->build(); !built) return fail(built.error());
    return window;
}

Status MainWindow::build() {
    // The web view's own storage, out of the way of the data directory's files.
    const std::string data_dir = options_.web_data_dir.string(),
                      cache_dir = options_.web_cache_dir.string();
    WebKitWebsiteDataManager* data =
        webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                        "base-cache-directory", cache_dir.c_str(), nullptr);
    // Readable by the user alone. Cookies are kept there too, so the store's session survives a
    // restart; WebKit writes them to its SQLite file as they change.
    g_mkdir_with_parents(data_dir.c_str(), 0700);
    g_chmod(data_dir.c_str(), 0700);
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(data),
        (options_.web_data_dir / "cookies.sqlite").c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    if (!context) return fail("the web context could not be created");
    // The web content process runs confined (bubblewrap, D-Bus through xdg-dbus-proxy): no
    // network of its own, none of the data directory's files, no home folder. It needs no path
    // of ours: the local pages are served from this process, storage is the network process's.
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    register_local_scheme(context);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    if (auto connected = connect_page_channel(content, *options_.app); !connected) {
        g_object_unref(content);
        g_object_unref(context);
        return connected;
    }
    // The bridge script runs after the channel's entry point.
    add_document_start_script(content, config::BRIDGE_SCRIPT);

    WebKitSettings* settings = webkit_settings_new();
    // So that window.open() without a user gesture reaches the new-window decision too.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
    // Compositing through GL in software draws a page at about half the speed of the engine's
    // own drawing into memory, and with 100 MB more (docs/performance.md): without a GPU the
    // engine draws the page itself.
    if (!has_render_node())
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                         "user-content-manager", content, "settings", settings,
                                         nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    g_object_unref(context);
    // The engine has read what it was told of its drawing (engine_drawing.h).
    withdraw_drawing_itself();
    if (!view_) return fail("the web view could not be created");
    // WebKit 2.50, drawing without compositing, crashes on the UI thread soon after a view that
    // had shown a page in full screen is finalized while the event loop still runs. So the view
    // outlives its window until the loop has ended; the program ends with its window anyway.
    view_ref_ = G_OBJECT(g_object_ref(view_));

    downloads_ = std::make_unique<Downloads>(view_, *options_.app, *options_.platform);
    connect_navigation_hooks(view_, options_.app->window_guard(), *options_.platform);
    // Ctrl+wheel zooms, before the web view scrolls.
    g_signal_connect(view_, "scroll-event", G_CALLBACK(on_scroll), this);
    connect_context_menu(view_, *downloads_, *options_.app);
    check_spelling_when_needed(view_);
    gtk_widget_set_hexpand(GTK_WIDGET(view_), TRUE);
    gtk_widget_set_vexpand(GTK_WIDGET(view_), TRUE);

    window_ = GTK_WINDOW(gtk_application_window_new(options_.application));
    if (!window_) return fail("the window could not be created");
    gtk_window_set_title(window_, std::string(config::PRODUCT_NAME).c_str());
    set_icon(window_);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
    connect_page_close(window_, view_, *options_.app);
    printing_ = std::make_unique<Printing>(window_, view_, options_.app->print_guard());
    connect_page_keys(window_, view_);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(on_key), this);

    // What appears while the user works lies over the page and takes none of its room: the
    // load line along its top edge, the find bar and the downloads along its bottom edge, and
    // above them the address of the link under the pointer.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    page_ = std::make_unique<PageOverlay>(GTK_WIDGET(view_));
    page_->add_over_top(connect_view_controls(view_));
    gtk_box_pack_start(GTK_BOX(box), page_->widget(), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
    // The start page's load launches the web process, which then starts beside the rest of the
    // window's building (the menu bar's first style, the bars) rather than after it. The view
    // is in its window by then, and the load line is there for the notifications that come in
    // the call. The spelling dictionaries wait until a field needs them (spelling.h).
    webkit_web_view_load_uri(view_, std::string(config::START_ADDRESS).c_str());

    int menu_height = 0;
    if (options_.menu) {
        GtkWidget* bar = options_.menu->widget();
        gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
        gtk_box_reorder_child(GTK_BOX(box), bar, 0); // above the page
        gtk_window_add_accel_group(window_, options_.menu->accel_group());
        gtk_widget_get_preferred_height(bar, nullptr, &menu_height);
    }
    find_bar_ = std::make_unique<FindBar>(view_);
    page_->add_bar(find_bar_->widget());
    page_->add_bar(downloads_->bar());
    download_list_ = std::make_unique<DownloadListWindow>(window_, *options_.app);
    downloads_->on_change([list = download_list_.get()] { list->refresh(); });
    page_->add_over_bottom(connect_link_status(view_));

    state_keeper_ = std::make_unique<WindowStateKeeper>(options_.app->window_state(), window_,
                                                        GTK_WIDGET(view_), menu_height);
    const view::WindowFit fit = fit_to_monitor(menu_height);
    gtk_widget_set_size_request(GTK_WIDGET(view_), fit.minimum.width, fit.minimum.height);
    // A window without a saved place opens in the middle of the work area.
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    state_keeper_->restore_and_show(fit.size, {MIN_INNER_WIDTH, MIN_INNER_HEIGHT},
                                    {FRAME_WIDTH, FRAME_HEIGHT + menu_height});
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    return {};
}

void MainWindow::on_destroy(GtkWidget*, gpointer self) noexcept {
    auto* window = static_cast<MainWindow*>(self);
    window->downloads_.reset();
    window->download_list_.reset();
    window->printing_.reset();
    window->window_ = nullptr;
    window->view_ = nullptr;
}

std::string MainWindow::current_url() const {
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    return uri ? uri : "";
}

Status MainWindow::load(std::string_view url) {
    if (!view_) return fail(GONE);
    webkit_web_view_load_uri(view_, std::string(url).c_str());
    return {};
}

Status MainWindow::reload() {
    if (!view_) return fail(GONE);
    webkit_web_view_reload(view_);
    return {};
}

Status MainWindow::run_script(std::string_view script) {
    if (!view_) return fail(GONE);
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    return {};
}

Status MainWindow::unminimize() {
    if (!window_) return fail(GONE);
    gtk_window_deiconify(window_);
    return {};
}

Status MainWindow::focus() {
    if (!window_) return fail(GONE);
    // A hidden window stays hidden: presenting it would show it.
    if (!gtk_widget_get_visible(GTK_WIDGET(window_))) return fail("the window \"main\" is hidden");
    gtk_window_present_with_time(window_, gtk_get_current_event_time());
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    return {};
}

Status MainWindow::set_zoom(double level) {
    if (!view_) return fail(GONE);
    webkit_web_view_set_zoom_level(view_, level);
    return {};
}

Status MainWindow::show_downloads() {
    if (!download_list_) return fail(GONE);
    download_list_->present();
    return {};
}

Status MainWindow::show_find_bar() {
    if (!view_) return fail(GONE);
    find_bar_->show();
    return {};
}

Status MainWindow::go_back() {
    if (!view_) return fail(GONE);
    shell::go_back(view_);
    return {};
}

Status MainWindow::go_forward() {
    if (!view_) return fail(GONE);
    shell::go_forward(view_);
    return {};
}

// One zoom step per notch of the wheel with Ctrl held, as the View menu's items do.
gboolean MainWindow::on_scroll(GtkWidget*, GdkEventScroll* event, gpointer self) noexcept {
    if (!(event->state & GDK_CONTROL_MASK)) return FALSE;
    auto* window = static_cast<MainWindow*>(self);
    double dy = 0;
    if (event->direction == GDK_SCROLL_UP) dy = -1;
    if (event->direction == GDK_SCROLL_DOWN) dy = 1;
    if (event->direction == GDK_SCROLL_SMOOTH)
        gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), nullptr, &dy);
    if (dy < 0) window->options_.app->menu_item(menu::ZOOM_IN_ID);
    if (dy > 0) window->options_.app->menu_item(menu::ZOOM_OUT_ID);
    return TRUE;
}

// The window's one key handler, before the page sees the key: leaving full screen first, Shift+F3
// for the previous match while the find bar shows (F3 is the menu item's key), then the history
// and loading keys (view_controls.h).
gboolean MainWindow::on_key(GtkWidget*, GdkEventKey* event, gpointer self) noexcept {
    auto* window = static_cast<MainWindow*>(self);
    // Before anything else these keys do: full screen is never a trap.
    if (is_leave_full_screen_key(*event) && leave_full_screen(window->window_, window->view_))
        return TRUE;
    const auto mods = event->state & gtk_accelerator_get_default_mod_mask();
    if (event->keyval == GDK_KEY_F3 && mods == GDK_SHIFT_MASK) return window->find_bar_->previous();
    return handle_view_key(window->view_, *event);
}

// The command acts where the keyboard is: in a field of the window's own (the find bar's)
// when it has the focus, else on the page. Such a field has no undo of its own; the page's
// undo is not done from there either.
void MainWindow::edit(const char* command) {
    GtkWidget* focus = window_ ? gtk_window_get_focus(window_) : nullptr;
    if (focus && GTK_IS_EDITABLE(focus)) {
        const std::string_view name(command);
        GtkEditable* field = GTK_EDITABLE(focus);
        if (name == WEBKIT_EDITING_COMMAND_CUT) gtk_editable_cut_clipboard(field);
        if (name == WEBKIT_EDITING_COMMAND_COPY) gtk_editable_copy_clipboard(field);
        if (name == WEBKIT_EDITING_COMMAND_PASTE) gtk_editable_paste_clipboard(field);
        if (name == WEBKIT_EDITING_COMMAND_SELECT_ALL) gtk_editable_select_region(field, 0, -1);
        return;
    }
    if (view_) webkit_web_view_execute_editing_command(view_, command);
}

void MainWindow::close() {
    if (window_) gtk_window_close(window_);
}

void MainWindow::print() {
    if (printing_) printing_->print_page();
}

} // namespace velmora::shell
