#pragma once
// The application menu bar: the core's menu model translated into a GtkMenuBar, with its
// accelerators in one GtkAccelGroup for the window that carries the bar.

#include "app/platform.h"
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
    // The scanner-mode check item; nullptr when the model has none.
    CheckItem* scanner_item() const { return scanner_item_.get(); }

private:
    MenuBar() = default;
    Status add_item(GtkWidget* menu, const menu::Item& item);

    GtkWidget* bar_ = nullptr;
    GtkAccelGroup* accel_group_ = nullptr;
    ItemHandler on_item_;
    StandardHandler on_standard_;
    std::vector<std::unique_ptr<struct ItemBinding>> bindings_;
    std::unique_ptr<CheckItem> scanner_item_;
};

} // namespace velmora::shell
