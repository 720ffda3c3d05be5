/*
 * Maps two encodings of the desktop's preference onto one enum, from which the drawing style is
 * decided. Unknown values become no preference, so they leave the choice to the toolkit's own
 * setting.
 */
#include "view/color_scheme.h"

namespace velmora::view {

ColorScheme portal_color_scheme(std::uint32_t value) {
    if (value == 1) return ColorScheme::dark;
    if (value == 2) return ColorScheme::light;
    return ColorScheme::no_preference;
}

ColorScheme gsettings_color_scheme(std::string_view value) {
    if (value == "prefer-dark") return ColorScheme::dark;
    if (value == "prefer-light") return ColorScheme::light;
    return ColorScheme::no_preference;
}

bool dark_style(ColorScheme scheme, bool toolkit_dark) {
    if (scheme == ColorScheme::dark) return true;
    if (scheme == ColorScheme::light) return false;
    return toolkit_dark;
}

} // namespace velmora::view
