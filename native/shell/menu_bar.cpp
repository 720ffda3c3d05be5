/*
 * Turns a menu model into GTK widgets and routes activations back to two callbacks. build() stores
 * the callbacks, creates the bar and the accelerator group, and passes each item to add_item(),
 * which pairs the widget with an ItemBinding handed to GTK as signal data. on_activate() picks the
 * callback from that binding, and set_checked() searches the same bindings by id. The bindings
 * point into the MenuBar, so it must stay at one address while its items can be activated.
 */
#include "menu_bar.h"

#include <cctype>

namespace velmora::shell {

// What an activated item reports, kept alive as long as the bar.
struct ItemBinding {
    // add_item() sets just one of the two handler pointers; on_activate() relies on that and tests
    // only on_item.
    MenuBar::ItemHandler* on_item = nullptr;
    MenuBar::StandardHandler* on_standard = nullptr;
    std::string id;
    menu::StandardItem standard = menu::StandardItem::undo;
    GtkWidget* check = nullptr; // check items: the widget
    gulong handler = 0;         // its activate handler
};

namespace {

// Being noexcept, it ends the program if a handler throws, rather than letting the exception
// unwind through GTK's C frames.
void on_activate(GtkMenuItem*, gpointer data) noexcept {
    auto* binding = static_cast<ItemBinding*>(data);
    if (binding->on_item)
        (*binding->on_item)(binding->id);
    else
        (*binding->on_standard)(binding->standard);
}

// A key of 0 means the item gets no accelerator.
struct StandardLook {
    const char* label; // GTK mnemonic label
    guint key;
    GdkModifierType mods;
};

StandardLook standard_look(menu::StandardItem item) {
    const auto ctrl = GDK_CONTROL_MASK;
    const auto ctrl_shift = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);
    switch (item) {
    case menu::StandardItem::undo:
        return {"_Undo", GDK_KEY_z, ctrl};
    case menu::StandardItem::redo:
        return {"_Redo", GDK_KEY_z, ctrl_shift};
    case menu::StandardItem::cut:
        return {"Cu_t", GDK_KEY_x, ctrl};
    case menu::StandardItem::copy:
        return {"_Copy", GDK_KEY_c, ctrl};
    case menu::StandardItem::paste:
        return {"_Paste", GDK_KEY_v, ctrl};
    case menu::StandardItem::select_all:
        return {"Select _All", GDK_KEY_a, ctrl};
    case menu::StandardItem::print:
        return {"_Print\u2026", GDK_KEY_p, ctrl};
    case menu::StandardItem::quit:
        return {"_Quit", GDK_KEY_q, ctrl};
    case menu::StandardItem::about:
        return {"_About", 0, GdkModifierType(0)};
    }
    return {"", 0, GdkModifierType(0)};
}

// The first match wins: arrow, function key, keypad, digit, then any other character. A function
// value of 5 gives GDK_KEY_F1 + 4, which is F5, and '7' gives GDK_KEY_0 + 7.
guint key_of(const menu::Accelerator& accel) {
    using Arrow = menu::Accelerator::Arrow;
    if (accel.arrow != Arrow::none)
        return accel.arrow == Arrow::left ? GDK_KEY_Left : GDK_KEY_Right;
    if (accel.function) return GDK_KEY_F1 + static_cast<guint>(accel.function - 1);
    if (accel.keypad) return GDK_KEY_KP_Add;
    if (std::isdigit(static_cast<unsigned char>(accel.key)))
        return GDK_KEY_0 + static_cast<guint>(accel.key - '0');
    // Letters are registered in lower case, so 'S' becomes the keyval of 's'; Shift travels in the
    // modifier mask instead.
    return gdk_unicode_to_keyval(static_cast<guint32>(std::tolower(accel.key)));
}

// The item's key; a further key for the same item is not shown in the menu.
void add_accelerator(GtkWidget* item, GtkAccelGroup* group, const menu::Accelerator& accel,
                     bool shown) {
    guint mods = 0;
    if (accel.ctrl) mods |= GDK_CONTROL_MASK;
    if (accel.shift) mods |= GDK_SHIFT_MASK;
    if (accel.alt) mods |= GDK_MOD1_MASK;
    gtk_widget_add_accelerator(item, "activate", group, key_of(accel), GdkModifierType(mods),
                               shown ? GTK_ACCEL_VISIBLE : GtkAccelFlags(0));
}

// The label in GTK's mnemonic notation: the letter underlined (shown while Alt is held), any
// underscore of the text itself doubled.
std::string mnemonic_label(std::string_view label, char mnemonic) {
    // With "Save_as" and index 0 the result is "_Save__as"; an index outside the label marks no
    // letter.
    const std::size_t at = menu::mnemonic_index(label, mnemonic);
    std::string out;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (i == at) out += '_';
        if (label[i] == '_') out += '_';
        out += label[i];
    }
    return out;
}

} // namespace

MenuBar::~MenuBar() {
    // Either pointer can still be null here when build() gives up early.
    if (bar_) g_object_unref(bar_);
    if (accel_group_) g_object_unref(accel_group_);
}

Result<std::unique_ptr<MenuBar>> MenuBar::build(const menu::MenuModel& model, ItemHandler on_item,
                                                StandardHandler on_standard) {
    std::unique_ptr<MenuBar> bar(new MenuBar());
    // Stored before any item is added, because add_item() keeps the addresses of these members.
    bar->on_item_ = std::move(on_item);
    bar->on_standard_ = std::move(on_standard);
    bar->accel_group_ = gtk_accel_group_new();
    bar->bar_ = gtk_menu_bar_new();
    if (!bar->bar_) return fail("the menu bar could not be created");
    // A new widget has a floating reference; sinking it gives this object one of its own, which
    // the destructor releases.
    g_object_ref_sink(bar->bar_);

    for (const menu::Menu& m : model.menus) {
        GtkWidget* top =
            gtk_menu_item_new_with_mnemonic(mnemonic_label(m.label, m.mnemonic).c_str());
        GtkWidget* submenu = gtk_menu_new();
        if (!top || !submenu) return fail("the menu \"" + m.label + "\" could not be created");
        gtk_menu_set_accel_group(GTK_MENU(submenu), bar->accel_group_);
        for (const menu::Item& item : m.items) {
            if (auto added = bar->add_item(submenu, item); !added) return fail(added.error());
        }
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), submenu);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar->bar_), top);
    }
    // GTK 3 widgets start hidden; one call at the end also reaches the items inside the submenus.
    gtk_widget_show_all(bar->bar_);
    return bar;
}

Status MenuBar::add_item(GtkWidget* menu, const menu::Item& item) {
    using menu::ItemKind;
    // A separator cannot be chosen, so it gets neither binding nor handler.
    if (item.kind == ItemKind::separator) {
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
        return {};
    }

    auto binding = std::make_unique<ItemBinding>();
    GtkWidget* widget = nullptr;
    if (item.kind == ItemKind::standard) {
        const StandardLook look = standard_look(item.standard);
        // The model's label replaces the built-in one when it has any text. The temporary string
        // lives until the call returns, so its c_str() stays valid for GTK.
        widget = gtk_menu_item_new_with_mnemonic(
            item.label.empty() ? look.label : mnemonic_label(item.label, item.mnemonic).c_str());
        if (widget && look.key)
            gtk_widget_add_accelerator(widget, "activate", accel_group_, look.key, look.mods,
                                       GTK_ACCEL_VISIBLE);
        binding->on_standard = &on_standard_;
        binding->standard = item.standard;
    } else {
        const std::string label = mnemonic_label(item.label, item.mnemonic);
        widget = item.kind == ItemKind::check ? gtk_check_menu_item_new_with_mnemonic(label.c_str())
                                              : gtk_menu_item_new_with_mnemonic(label.c_str());
        // Must come before the handler is connected: changing the state emits "activate", which
        // would otherwise report a choice while the menu is being built.
        if (widget && item.kind == ItemKind::check)
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
        if (widget && item.accelerator)
            add_accelerator(widget, accel_group_, item.accelerator->keys, true);
        for (const auto& other : item.other_accelerators)
            if (widget) add_accelerator(widget, accel_group_, other.keys, false);
        binding->on_item = &on_item_;
        binding->id = item.id;
    }
    if (!widget)
        return fail("the menu item \"" + (item.id.empty() ? item.label : item.id) +
                    "\" could not be created");

    binding->handler = g_signal_connect(widget, "activate", G_CALLBACK(on_activate), binding.get());
    if (item.kind == ItemKind::check) binding->check = widget;
    // Moving the unique_ptr, or growing the vector later, leaves the ItemBinding itself in place,
    // so the pointer given to GTK still holds.
    bindings_.push_back(std::move(binding));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    return {};
}

void MenuBar::set_checked(std::string_view item_id, bool checked) {
    for (const auto& binding : bindings_) {
        // Items without a check widget are skipped; the loop does not stop at a match, so check
        // items sharing an id are all set.
        if (!binding->check || binding->id != item_id) continue;
        // gtk_check_menu_item_set_active() emits "activate" when the state changes; blocking this
        // one handler keeps the change from being reported as the user's choice.
        g_signal_handler_block(binding->check, binding->handler);
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(binding->check), checked);
        g_signal_handler_unblock(binding->check, binding->handler);
    }
}

} // namespace velmora::shell
