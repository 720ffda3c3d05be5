#include "spelling.h"

#include "view/spelling_languages.h"

#include <string>
#include <string_view>
#include <vector>

namespace velmora::shell {
namespace {

constexpr const char* READY = "velmora-spelling-ready";

void enable_spelling(WebKitWebContext* context) {
    const auto set_languages = [context](const std::vector<std::string>& languages) {
        std::vector<const char*> list;
        for (const auto& language : languages)
            list.push_back(language.c_str());
        list.push_back(nullptr);
        webkit_web_context_set_spell_checking_languages(context, list.data());
    };
    std::vector<std::string_view> names;
    for (const char* const* name = g_get_language_names(); name && *name; ++name)
        names.emplace_back(*name);
    // The toolkit keeps only the languages whose dictionary it could load.
    std::vector<std::string> loaded;
    if (const auto wanted = view::spelling_languages(names); !wanted.empty()) {
        set_languages(wanted);
        for (const gchar* const* language =
                 webkit_web_context_get_spell_checking_languages(context);
             language && *language; ++language)
            loaded.emplace_back(*language);
    }
    if (const auto in_use = view::spelling_in_use(loaded); in_use != loaded) set_languages(in_use);
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

gboolean on_first_input(GtkWidget* view, GdkEvent*, gpointer) noexcept {
    ensure_spelling(WEBKIT_WEB_VIEW(view));
    return FALSE; // the page has the event
}

} // namespace

void check_spelling_from_first_input(WebKitWebView* view) {
    for (const char* input : {"key-press-event", "button-press-event"})
        g_signal_connect(view, input, G_CALLBACK(on_first_input), nullptr);
}

void ensure_spelling(WebKitWebView* view) {
    if (g_object_get_data(G_OBJECT(view), READY)) return;
    g_object_set_data(G_OBJECT(view), READY, GINT_TO_POINTER(1));
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_first_input), nullptr);
    enable_spelling(webkit_web_view_get_context(view));
}

} // namespace velmora::shell
