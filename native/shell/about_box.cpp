/*
 * Shows the About dialog and tracks it through `dialog_`, which is non-null exactly while a dialog
 * is open. Any response destroys the dialog, and its "destroy" signal clears the pointer, so the
 * next show() builds a new one.
 */
#include "about_box.h"

#include <string>

namespace velmora::shell {

AboutBox::~AboutBox() {
    if (dialog_) {
        // Disconnected first, so that destroying the dialog does not call back into an object that
        // is itself being destroyed.
        g_signal_handlers_disconnect_by_data(dialog_, this);
        gtk_widget_destroy(dialog_);
    }
}

void AboutBox::show(GtkWindow* parent) {
    if (dialog_) {
        gtk_window_present(GTK_WINDOW(dialog_));
        return;
    }
    std::string text;
    for (const std::string& line : menu::about_lines(about_)) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    // The text goes in as an argument to "%s", so a percent sign in it is not read as a format.
    dialog_ = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                     GTK_BUTTONS_OK, "%s", text.c_str());
    // GTK 3.24 draws no image for the message type any more; the box still shows the icon.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* icon = gtk_image_new_from_icon_name("dialog-information", GTK_ICON_SIZE_DIALOG);
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog_), icon);
    gtk_widget_show(icon);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_window_set_title(GTK_WINDOW(dialog_), menu::about_title(about_).c_str());
    gtk_window_set_modal(GTK_WINDOW(dialog_), FALSE);
    g_signal_connect(dialog_, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    // This also covers the dialog being destroyed along with its parent; without it `dialog_`
    // would dangle and the next show() would present a dead widget.
    g_signal_connect(dialog_, "destroy", G_CALLBACK(on_destroy), this);
    gtk_widget_show(dialog_);
}

void AboutBox::on_destroy(GtkWidget*, gpointer self) noexcept {
    static_cast<AboutBox*>(self)->dialog_ = nullptr;
}

} // namespace velmora::shell
