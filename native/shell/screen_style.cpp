/*
 * Installs a CSS provider on a screen once per pair of screen and rules pointer, remembering the
 * pairs for the life of the process.
 */
#include "screen_style.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace velmora::shell {

void add_screen_style(GdkScreen* screen, const char* rules) {
    static std::vector<std::pair<GdkScreen*, const char*>> added;
    if (!screen || std::ranges::find(added, std::pair{screen, rules}) != added.end()) return;
    added.emplace_back(screen, rules);
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, rules, -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen keeps its own reference to the provider.
    g_object_unref(css);
}

} // namespace velmora::shell
