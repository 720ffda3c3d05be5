/*
 * Rewrites the engine's context menu each time it is about to show. The handler maps every item's
 * stock action to a kind of entry, asks the downloads what becomes of that kind, and keeps,
 * removes or replaces the item in place. A replacement carries a GAction that owns a copy of the
 * address, so choosing it later needs nothing from the hit test. The copy-address entry goes on
 * last, once it is known what is left in the menu.
 */
#include "context_menu.h"

#include "downloads.h"
#include "menu/menu_model.h"

#include <string>

namespace velmora::shell {
namespace {

// Actions not listed, such as copying or going back, fall to other, so the downloads still decide
// their fate.
guard::MenuEntry entry_of(WebKitContextMenuAction action) {
    switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
        return guard::MenuEntry::opens_a_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
        return guard::MenuEntry::saves_link;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
        return guard::MenuEntry::saves_image;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
        return guard::MenuEntry::saves_media;
    default:
        return guard::MenuEntry::other;
    }
}

// Owned by the signal closure of one menu entry's action and deleted with it. The url is a copy
// because the hit test's string need not last until the entry is chosen.
struct MenuSave {
    Downloads* downloads;
    std::string url;
    download::Started started;
};

// An entry of our own in place of the engine's download entry at `position`; false when the
// entry is just removed, for an address nothing can be saved from.
bool replace(WebKitContextMenu* menu, WebKitContextMenuItem* item, int position,
             Downloads& downloads, const char* url, download::Started started) {
    // A null url gives an empty label and so returns below, before MenuSave would build a
    // std::string from it.
    const std::string label(url ? downloads.menu_label(url, started) : "");
    webkit_context_menu_remove(menu, item);
    if (label.empty()) return false;
    GSimpleAction* action = g_simple_action_new("velmora-save", nullptr);
    g_signal_connect_data(
        action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) noexcept {
            auto* save = static_cast<MenuSave*>(data);
            save->downloads->start_from_menu(save->url, save->started);
        }),
        new MenuSave{&downloads, url, started},
        [](gpointer data, GClosure*) noexcept { delete static_cast<MenuSave*>(data); },
        GConnectFlags(0));
    webkit_context_menu_insert(
        menu, webkit_context_menu_item_new_from_gaction(G_ACTION(action), label.c_str(), nullptr),
        position);
    // The menu item holds its own reference, so the action lives as long as the entry does.
    g_object_unref(action);
    return true;
}

struct MenuParts {
    Downloads& downloads;
    App& app;
};

// The Edit menu's item, asked of the core as the menu asks it.
void add_copy_address(WebKitContextMenu* menu, App& app) {
    GSimpleAction* action = g_simple_action_new("velmora-copy-address", nullptr);
    g_signal_connect(action, "activate",
                     G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) noexcept {
                         static_cast<App*>(data)->menu_item(menu::COPY_ADDRESS_ID);
                     }),
                     &app);
    // With every engine entry removed, a separator would be the menu's first line, so it is left
    // out.
    if (webkit_context_menu_get_n_items(menu) > 0)
        webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    webkit_context_menu_append(menu, webkit_context_menu_item_new_from_gaction(
                                         G_ACTION(action), "Copy Page Address", nullptr));
    g_object_unref(action);
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                         WebKitHitTestResult* hit, gpointer data) noexcept {
    auto& parts = *static_cast<MenuParts*>(data);
    Downloads& downloads = parts.downloads;
    // The loop removes and inserts items while walking, which changes the menu's own list, so it
    // walks a copy.
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    int position = 0;
    for (GList* i = items; i; i = i->next, ++position) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(i->data);
        bool kept = true;
        switch (downloads.menu_entry(entry_of(webkit_context_menu_item_get_stock_action(item)))) {
        case guard::MenuEntryFate::keep:
            break;
        case guard::MenuEntryFate::remove:
            webkit_context_menu_remove(menu, item);
            kept = false;
            break;
        case guard::MenuEntryFate::save_link:
            kept =
                replace(menu, item, position, downloads, webkit_hit_test_result_get_link_uri(hit),
                        download::Started::by_link_menu);
            break;
        case guard::MenuEntryFate::save_image:
            kept =
                replace(menu, item, position, downloads, webkit_hit_test_result_get_image_uri(hit),
                        download::Started::by_image_menu);
            break;
        }
        // Keeps position equal to the item's index in the changed menu. If the first of three
        // items is removed, position goes from 0 to -1 and the loop's increment makes it 0, where
        // the second item now stands. A replaced item fills its old place and needs no correction.
        if (!kept) --position;
    }
    g_list_free(items);
    add_copy_address(menu, parts.app);
    // FALSE lets the engine show the menu as changed here; TRUE would suppress it.
    return FALSE;
}

} // namespace

void connect_context_menu(WebKitWebView* view, Downloads& downloads, App& app) {
    g_signal_connect_data(
        view, "context-menu", G_CALLBACK(on_context_menu), new MenuParts{downloads, app},
        [](gpointer data, GClosure*) noexcept { delete static_cast<MenuParts*>(data); },
        GConnectFlags(0));
}

} // namespace velmora::shell
