/*
 * Keeps GTK's dark-theme property in step with the desktop. start() saves the toolkit's own value,
 * subscribes to the portal's change signal and asks for the current setting; on_read and
 * on_portal_changed both lead to apply_portal. Without a session bus, or when the portal answers
 * with an error, follow_gsettings() takes over and on_gsettings_changed does the same work from
 * GNOME's settings. Both sources end in set_dark(), and both pass the saved toolkit value along
 * with the preference. The callbacks hold a bare pointer to the follower, so the destructor has to
 * detach them.
 */
#include "color_scheme.h"

#include "view/color_scheme.h"

#include <gtk/gtk.h>

namespace velmora::shell {
namespace {

constexpr const char* PORTAL = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
constexpr const char* SETTINGS = "org.freedesktop.portal.Settings";
constexpr const char* APPEARANCE = "org.freedesktop.appearance";

void set_dark(bool dark) {
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
}

// The value in a reply of Read, which older portals wrap once more than ReadOne does.
GVariant* unwrap(GVariant* value) {
    // The extra reference lets the loop drop each layer in the same way and leaves the caller's
    // own value alone; the caller unrefs the result. A variant in a variant around a number takes
    // two rounds, a bare number none.
    GVariant* inner = g_variant_ref(value);
    while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
        GVariant* next = g_variant_get_variant(inner);
        g_variant_unref(inner);
        inner = next;
    }
    return inner;
}

} // namespace

ColorSchemeFollower::~ColorSchemeFollower() {
    if (cancel_) {
        g_cancellable_cancel(cancel_);
        g_object_unref(cancel_);
    }
    if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
    if (bus_) g_object_unref(bus_);
    if (gnome_) {
        g_signal_handlers_disconnect_by_data(gnome_, this);
        g_object_unref(gnome_);
    }
}

void ColorSchemeFollower::start() {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    // Has to be read before the first set_dark(), which overwrites this same property.
    toolkit_dark_ = dark;
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus_) return follow_gsettings();
    // Subscribed before the Read call, so that a change made while the answer is on its way still
    // arrives.
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_, PORTAL, SETTINGS, "SettingChanged", PORTAL_PATH, APPEARANCE, G_DBUS_SIGNAL_FLAGS_NONE,
        on_portal_changed, this, nullptr);
    cancel_ = g_cancellable_new();
    g_dbus_connection_call(bus_, PORTAL, PORTAL_PATH, SETTINGS, "Read",
                           g_variant_new("(ss)", APPEARANCE, "color-scheme"), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, cancel_, on_read, this);
}

void ColorSchemeFollower::on_read(GObject* bus, GAsyncResult* result, gpointer self) noexcept {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (!reply) {
        // Cancelling does not keep this callback from running. It comes later with this error,
        // when the destructor has already run, so self must not be touched then.
        const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        g_error_free(error);
        // No portal, or one without the setting: GNOME's settings, where they are installed.
        if (!cancelled) static_cast<ColorSchemeFollower*>(self)->follow_gsettings();
        return;
    }
    GVariant* value = g_variant_get_child_value(reply, 0);
    static_cast<ColorSchemeFollower*>(self)->apply_portal(value);
    g_variant_unref(value);
    g_variant_unref(reply);
}

void ColorSchemeFollower::on_portal_changed(GDBusConnection*, const char*, const char*, const char*,
                                            const char*, GVariant* parameters,
                                            gpointer self) noexcept {
    const char* group = nullptr;
    const char* key = nullptr;
    GVariant* value = nullptr;
    // The two strings are borrowed from parameters, while value is a new reference and has to be
    // dropped.
    g_variant_get(parameters, "(&s&sv)", &group, &key, &value);
    if (g_strcmp0(group, APPEARANCE) == 0 && g_strcmp0(key, "color-scheme") == 0)
        static_cast<ColorSchemeFollower*>(self)->apply_portal(value);
    g_variant_unref(value);
}

void ColorSchemeFollower::apply_portal(GVariant* value) {
    GVariant* inner = unwrap(value);
    // A value of another type leaves the theme as it is.
    if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32))
        set_dark(view::dark_style(view::portal_color_scheme(g_variant_get_uint32(inner)),
                                  toolkit_dark_));
    g_variant_unref(inner);
}

void ColorSchemeFollower::follow_gsettings() {
    // GSettings ends the program when asked for a schema or key that is not installed, so both are
    // looked up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE)
               : nullptr;
    if (!schema) return; // GTK's own setting stays
    const bool has_key = g_settings_schema_has_key(schema, "color-scheme");
    g_settings_schema_unref(schema);
    if (!has_key) return;
    gnome_ = g_settings_new("org.gnome.desktop.interface");
    // Connected before the first read, because GSettings reports changes of a key only after it
    // was read with a handler in place. The direct call below does that read and applies the
    // present value.
    g_signal_connect(gnome_, "changed::color-scheme", G_CALLBACK(on_gsettings_changed), this);
    on_gsettings_changed(gnome_, "color-scheme", this);
}

void ColorSchemeFollower::on_gsettings_changed(GSettings* settings, const char*,
                                               gpointer self) noexcept {
    gchar* value = g_settings_get_string(settings, "color-scheme");
    set_dark(view::dark_style(view::gsettings_color_scheme(value ? value : ""),
                              static_cast<ColorSchemeFollower*>(self)->toolkit_dark_));
    g_free(value);
}

} // namespace velmora::shell
