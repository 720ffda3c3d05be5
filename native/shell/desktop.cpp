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

// Whether the notification server reads markup in bodies. Only then are the store's texts
// escaped; a server without it shows the body as it stands, escapes and all.
bool server_reads_body_markup() {
    GList* caps = notify_get_server_caps();
    bool markup = false;
    for (GList* c = caps; c; c = c->next)
        markup = markup || g_strcmp0(static_cast<const char*>(c->data), "body-markup") == 0;
    g_list_free_full(caps, g_free);
    return markup;
}

} // namespace

void start_notifications() {
    if (!notify_is_initted()) notify_init(std::string(config::PRODUCT_NAME).c_str());
}

Status show_notification(std::string_view title, std::string_view body) {
    if (!notify_is_initted()) return fail("notifications are not available");
    const std::string summary(title);
    std::string text(body);
    if (server_reads_body_markup()) {
        std::unique_ptr<char, GFreeDeleter> escaped(
            g_markup_escape_text(text.data(), static_cast<gssize>(text.size())));
        text = escaped.get();
    }
    NotifyNotification* note = notify_notification_new(summary.c_str(), text.c_str(), nullptr);
    GError* error = nullptr;
    const bool shown = notify_notification_show(note, &error);
    g_object_unref(note);
    if (shown) return {};
    std::string message = error ? error->message : "the notification was not shown";
    if (error) g_error_free(error);
    return fail(std::move(message));
}

Status open_with_default_handler(std::string_view url) {
    if (has_nul(url)) return fail("the address holds a NUL character");
    const std::string text(url);
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(text.c_str(), nullptr, &error)) return {};
    std::string message = error ? error->message : "no handler opened the address";
    if (error) g_error_free(error);
    return fail(std::move(message));
}

} // namespace velmora::shell
