#pragma once
// Follows the desktop's light or dark preference while the program runs: the settings portal's
// org.freedesktop.appearance color-scheme and its changes, else GNOME's
// org.gnome.desktop.interface color-scheme, else the toolkit's own setting. The preference
// becomes GTK's gtk-application-prefer-dark-theme, which the menu bar and the web view's
// prefers-color-scheme follow.

#include <gio/gio.h>

namespace velmora::shell {

class ColorSchemeFollower {
public:
    ColorSchemeFollower() = default;
    ~ColorSchemeFollower();
    ColorSchemeFollower(const ColorSchemeFollower&) = delete;
    ColorSchemeFollower& operator=(const ColorSchemeFollower&) = delete;

    // Reads the preference now (the portal answers asynchronously) and follows its changes.
    void start();

private:
    static void on_read(GObject* bus, GAsyncResult* result, gpointer self) noexcept;
    static void on_portal_changed(GDBusConnection*, const char*, const char*, const char*,
                                  const char*, GVariant* parameters, gpointer self) noexcept;
    static void on_gsettings_changed(GSettings*, const char*, gpointer self) noexcept;
    void apply_portal(GVariant* value);
    void follow_gsettings();

    GDBusConnection* bus_ = nullptr;
    guint subscription_ = 0;
    GSettings* gnome_ = nullptr;
    GCancellable* cancel_ = nullptr;
    bool toolkit_dark_ = false;
};

} // namespace velmora::shell
