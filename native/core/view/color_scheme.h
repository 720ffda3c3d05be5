#pragma once
// The desktop's light or dark preference, as the settings portal and GNOME's settings say it.

#include <cstdint>
#include <string_view>

namespace velmora::view {

enum class ColorScheme { no_preference, dark, light };

// org.freedesktop.appearance color-scheme of the settings portal: 0 no preference, 1 prefer
// dark, 2 prefer light; any other value is read as no preference.
ColorScheme portal_color_scheme(std::uint32_t value);

// org.gnome.desktop.interface color-scheme: "default", "prefer-dark" or "prefer-light".
ColorScheme gsettings_color_scheme(std::string_view value);

// Whether the windows are drawn dark: as the desktop prefers, and with no preference as the
// toolkit's own setting (its settings file, the theme) had it.
bool dark_style(ColorScheme scheme, bool toolkit_dark);

} // namespace velmora::view
