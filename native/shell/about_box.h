#pragma once
// The About box: non-modal, the information icon, one OK button, one line per field of the menu
// model's About metadata. At most one is open; choosing About again brings it forward.

#include "menu/menu_model.h"

#include <gtk/gtk.h>

namespace velmora::shell {

class AboutBox {
public:
    explicit AboutBox(menu::AboutMetadata about) : about_(std::move(about)) {}
    ~AboutBox();
    AboutBox(const AboutBox&) = delete;
    AboutBox& operator=(const AboutBox&) = delete;

    // Shows the box over `parent` (may be null), or presents the one already open.
    void show(GtkWindow* parent);

private:
    static void on_destroy(GtkWidget*, gpointer self) noexcept;

    menu::AboutMetadata about_;
    GtkWidget* dialog_ = nullptr;
};

} // namespace velmora::shell
