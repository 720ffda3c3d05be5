/*
 * Talks to the desktop: notifications through libnotify, addresses and files through their default
 * handlers, and the file manager over the session bus. The click handler is one function shared by
 * all notifications, and start_notifications has to run before show_notification can succeed.
 * Notifications and addresses report failure as a Status, while opening a file or folder is a best
 * effort that reports nothing.
 */
#include "desktop.h"

#include "config/identity.h"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include <memory>
#include <string>

namespace velmora::shell {
namespace {

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};

bool has_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// Whether the notification server has this capability: "body-markup" (only then are the
// store's texts escaped; a server without it shows the body as it stands, escapes and all), or
// "actions".
bool server_can(const char* capability) {
    // The caller owns both the list and its strings, hence the full free below.
    GList* caps = notify_get_server_caps();
    bool can = false;
    for (GList* c = caps; c; c = c->next)
        can = can || g_strcmp0(static_cast<const char*>(c->data), capability) == 0;
    g_list_free_full(caps, g_free);
    return can;
}

// Kept in a static because the notification callback is a plain function; empty until
// start_notifications sets it.
std::function<void()>& click_handler() {
    static std::function<void()> handler;
    return handler;
}

void on_default_action(NotifyNotification*, char*, gpointer) noexcept {
    if (click_handler()) click_handler()();
}

// The shown notification's last reference, dropped when the server closes it.
void on_closed(NotifyNotification* note, gpointer) noexcept {
    g_object_unref(note);
}

} // namespace

// A later call replaces the handler but does not initialise libnotify again.
void start_notifications(std::function<void()> on_click) {
    click_handler() = std::move(on_click);
    if (!notify_is_initted()) notify_init(std::string(config::PRODUCT_NAME).c_str());
}

Status show_notification(std::string_view title, std::string_view body) {
    if (!notify_is_initted()) return fail("notifications are not available");
    const std::string summary(title);
    std::string text(body);
    // With body markup, "A & B" must be sent as "A &amp; B", or the server would read the
    // ampersand as the start of an entity. The summary is plain text and stays unescaped.
    if (server_can("body-markup")) {
        std::unique_ptr<char, GFreeDeleter> escaped(
            g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
        text = escaped.get();
    }
    const std::string icon(config::IDENTIFIER); // the installed icon's and desktop entry's name
    NotifyNotification* note = notify_notification_new(summary.c_str(), text.c_str(), icon.c_str());
    notify_notification_set_hint_string(note, "desktop-entry", icon.c_str());
    // A server without actions gets the notification as before.
    if (server_can("actions"))
        notify_notification_add_action(note, "default", "Open", on_default_action, nullptr,
                                       nullptr);
    GError* error = nullptr;
    const bool shown = notify_notification_show(note, &error);
    // A shown notification keeps its reference past this function, because its action and closed
    // signals arrive later on that object. One that failed to show is released here instead.
    if (shown) {
        g_signal_connect(note, "closed", G_CALLBACK(on_closed), nullptr);
        return {};
    }
    g_object_unref(note);
    // Copied before g_error_free, which frees the message too.
    std::string message = error ? error->message : "the notification was not shown";
    if (error) g_error_free(error);
    return fail(std::move(message));
}

Status open_with_default_handler(std::string_view url) {
    // The C string below would end at the first NUL, so a shortened address would be opened
    // instead of the one given.
    if (has_nul(url)) return fail("the address holds a NUL character");
    const std::string text(url);
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(text.c_str(), nullptr, &error)) return {};
    std::string message = error ? error->message : "no handler opened the address";
    if (error) g_error_free(error);
    return fail(std::move(message));
}

namespace {

// Empty when the path cannot become a URI, for instance because it is relative; show_uri then does
// nothing.
std::string file_uri(const std::filesystem::path& path) {
    std::unique_ptr<char, GFreeDeleter> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return uri ? uri.get() : "";
}

void show_uri(GtkWindow* window, const std::string& uri) {
    if (!uri.empty()) gtk_show_uri_on_window(window, uri.c_str(), GDK_CURRENT_TIME, nullptr);
}

} // namespace

void open_file(GtkWindow* window, const std::filesystem::path& file) {
    show_uri(window, file_uri(file));
}

// Asks the file manager to open the folder with the file selected. Without a session bus, or when
// the call fails or gets no answer within 5000 ms, the parent folder is opened instead. The call
// is asynchronous, so a slow file manager does not block the event loop.
void show_in_folder(GtkWindow* window, const std::filesystem::path& file) {
    const std::string uri = file_uri(file);
    const std::string folder = file_uri(file.parent_path());
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return show_uri(window, folder);
    const char* items[] = {uri.c_str(), nullptr};
    struct Fallback {
        GtkWindow* window;
        std::string folder;
    };
    g_dbus_connection_call(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", items, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) noexcept {
            // Takes ownership first, so the record is freed whether or not the call succeeded.
            std::unique_ptr<Fallback> fallback(static_cast<Fallback*>(data));
            GVariant* answer =
                g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
            if (answer)
                g_variant_unref(answer);
            else
                show_uri(fallback->window, fallback->folder);
        },
        new Fallback{window, folder});
    // The pending call holds its own reference to the connection.
    g_object_unref(bus);
}

} // namespace velmora::shell
