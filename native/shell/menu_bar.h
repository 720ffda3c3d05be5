#pragma once
// The application menu bar: the core's menu model translated into a GtkMenuBar, with its
// accelerators in one GtkAccelGroup for the window that carries the bar. Items come from the
// model alone (menu/menu_model.cpp); nothing here knows one item from another except the
// standard items, whose look is GTK's.

#include "base/result.h"
#include "menu/menu_model.h"

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::shell {

class MenuBar {
public:
    using ItemHandler = std::function<void(std::string_view id)>;
    using StandardHandler = std::function<void(menu::StandardItem item)>;

    // Every chosen normal or check item reports its id to on_item, every standard item to
    // on_standard.
    static Result<std::unique_ptr<MenuBar>> build(const menu::MenuModel& model, ItemHandler on_item,
                                                  StandardHandler on_standard);
    ~MenuBar();
    MenuBar(const MenuBar&) = delete;
    MenuBar& operator=(const MenuBar&) = delete;

    GtkWidget* widget() const { return bar_; }
    GtkAccelGroup* accel_group() const { return accel_group_; }
    // Sets the mark of the check item with that id without running its action; does nothing
    // for an id that names no check item.
    void set_checked(std::string_view item_id, bool checked);

private:
    MenuBar() = default;
    Status add_item(GtkWidget* menu, const menu::Item& item);

    GtkWidget* bar_ = nullptr;
    GtkAccelGroup* accel_group_ = nullptr;
    ItemHandler on_item_;
    StandardHandler on_standard_;
    std::vector<std::unique_ptr<struct ItemBinding>> bindings_;
};

} // namespace velmora::shell
