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

void ensure_spelling(WebKitWebView* view);

// A field that wants its text checked has the focus: the engine tells the input method so.
void on_input_hints(GObject* context, GParamSpec*, gpointer view) noexcept {
    if (webkit_input_method_context_get_input_hints(WEBKIT_INPUT_METHOD_CONTEXT(context)) &
        WEBKIT_INPUT_HINT_SPELLCHECK)
        ensure_spelling(WEBKIT_WEB_VIEW(view));
}

// The page's context menu is about to open, whose suggestions need the dictionaries before the
// page has the event: a secondary click, the Menu key, Shift+F10. The click may be the one that
// gives a field the focus, which the engine tells only after it has made the menu.
gboolean on_input(GtkWidget* view, GdkEvent* event, gpointer) noexcept {
    bool menu = event->type == GDK_BUTTON_PRESS && event->button.button == GDK_BUTTON_SECONDARY;
    if (event->type == GDK_KEY_PRESS) {
        const auto mods = event->key.state & gtk_accelerator_get_default_mod_mask();
        menu = event->key.keyval == GDK_KEY_Menu ||
               (event->key.keyval == GDK_KEY_F10 && mods == GDK_SHIFT_MASK);
    }
    if (menu) ensure_spelling(WEBKIT_WEB_VIEW(view));
    return FALSE; // the page has the event
}

// Loads the dictionaries, once: the handlers that ask for them go with it.
void ensure_spelling(WebKitWebView* view) {
    if (g_object_get_data(G_OBJECT(view), READY)) return;
    g_object_set_data(G_OBJECT(view), READY, GINT_TO_POINTER(1));
    g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_input), nullptr);
    if (WebKitInputMethodContext* context = webkit_web_view_get_input_method_context(view))
        g_signal_handlers_disconnect_by_func(context, reinterpret_cast<gpointer>(on_input_hints),
                                             view);
    enable_spelling(webkit_web_view_get_context(view));
}

} // namespace

void check_spelling_when_needed(WebKitWebView* view) {
    for (const char* input : {"key-press-event", "button-press-event"})
        g_signal_connect(view, input, G_CALLBACK(on_input), nullptr);
    if (WebKitInputMethodContext* context = webkit_web_view_get_input_method_context(view))
        g_signal_connect_object(context, "notify::input-hints", G_CALLBACK(on_input_hints), view,
                                GConnectFlags{});
}

} // namespace velmora::shell
