#pragma once
// The program's own CSS for its widgets, over the theme's.

#include <gtk/gtk.h>

namespace velmora::shell {

// Adds `rules` (a string literal) to every widget's style on `screen`, at the application's
// priority; the same rules are added once however often they are asked for.
void add_screen_style(GdkScreen* screen, const char* rules);

} // namespace velmora::shell
