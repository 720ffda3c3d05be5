#include "print_dialog.h"

#include "commands/menu_actions.h"
#include "debug_log.h"
#include "download/file_name.h"
#include "downloads.h"

#include <gtk/gtkunixprint.h>

#include <filesystem>
#include <string>

namespace velmora::shell {
namespace {

std::int64_t now_ms() {
    return g_get_monotonic_time() / 1000;
}

// The page's scanner pill and offline banner go (true) or come back (false).
void program_things_off(WebKitWebView* view, bool off) {
    const std::string script = commands::printing_script(off);
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The print ended (printed or failed): the page gets back what the program put on it.
void on_printed(WebKitPrintOperation* operation, gpointer) noexcept {
    WebKitWebView* view = nullptr;
    g_object_get(operation, "web-view", &view, nullptr);
    if (!view) return;
    program_things_off(view, false);
    g_object_unref(view);
}

// "Print to File" writes "<title>.pdf" (or the first unused "<title> (1).pdf" …) into the
// download folder unless the user picks another name.
void propose_file(GtkPrintSettings* settings, WebKitWebView* view) {
    const char* title = webkit_web_view_get_title(view);
    const std::filesystem::path folder = download_folder();
    g_mkdir_with_parents(folder.c_str(), 0755); // as a download does: the dialog needs it there
    const auto path = unused_path_in(folder, printed_page_name(title ? title : ""));
    if (!path) { // every name taken: the dialog's own proposal stands
        debug("Print to File proposes no name of the page's: " + path.error());
        return;
    }
    gchar* uri = g_filename_to_uri(path->c_str(), nullptr, nullptr);
    if (uri) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
}

// What a shown dialog needs once the user answers.
struct Shown {
    Printing* printing;
    guard::PrintGuard* guard;
    GtkWidget** dialog;
    WebKitPrintOperation* operation;
    bool answered = false;
};

} // namespace

Printing::Printing(GtkWindow* window, WebKitWebView* view, guard::PrintGuard& guard)
    : window_(window), view_(view), guard_(guard) {
    g_signal_connect(view_, "print", G_CALLBACK(on_page_print), this);
    // A click or key on the page lets one of its prints through.
    g_signal_connect(view_, "button-press-event", G_CALLBACK(on_input), this);
    g_signal_connect(view_, "key-press-event", G_CALLBACK(on_input), this);
}

Printing::~Printing() {
    g_signal_handlers_disconnect_by_data(view_, this);
    if (dialog_) gtk_widget_destroy(dialog_);
}

void Printing::print_page() {
    if (guard_.request({.from = guard::PrintRequest::From::menu, .now_ms = now_ms()}) ==
        guard::PrintAnswer::drop) {
        if (dialog_) gtk_window_present(GTK_WINDOW(dialog_));
        return;
    }
    WebKitPrintOperation* operation = webkit_print_operation_new(view_);
    show(operation);
    g_object_unref(operation);
}

gboolean Printing::on_page_print(WebKitWebView*, WebKitPrintOperation* operation,
                                 gpointer self) noexcept {
    auto* printing = static_cast<Printing*>(self);
    // WebKitGTK 2.50 does not say which frame asked: a frame's print is judged as the page's.
    if (printing->guard_.request({.from = guard::PrintRequest::From::page, .now_ms = now_ms()}) ==
        guard::PrintAnswer::show)
        printing->show(operation);
    return TRUE; // never the engine's own dialog, which would block the page and the window
}

gboolean Printing::on_input(GtkWidget*, GdkEvent*, gpointer self) noexcept {
    static_cast<Printing*>(self)->guard_.user_input(now_ms());
    return FALSE;
}

void Printing::show(WebKitPrintOperation* operation) {
    GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, window_);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    GtkWindowGroup* group = gtk_window_group_new();
    gtk_window_group_add_window(group, GTK_WINDOW(dialog));
    g_object_unref(group);
    GtkPrintSettings* settings = webkit_print_operation_get_print_settings(operation);
    settings = settings ? gtk_print_settings_copy(settings) : gtk_print_settings_new();
    propose_file(settings, view_);
    gtk_print_unix_dialog_set_settings(GTK_PRINT_UNIX_DIALOG(dialog), settings);
    g_object_unref(settings);
    program_things_off(view_, true);
    if (GtkPageSetup* setup = webkit_print_operation_get_page_setup(operation))
        gtk_print_unix_dialog_set_page_setup(GTK_PRINT_UNIX_DIALOG(dialog), setup);
    gtk_print_unix_dialog_set_embed_page_setup(GTK_PRINT_UNIX_DIALOG(dialog), TRUE);
    dialog_ = dialog;
    auto* shown =
        new Shown{this, &guard_, &dialog_, WEBKIT_PRINT_OPERATION(g_object_ref(operation))};
    g_signal_connect(
        dialog, "response",
        G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) noexcept {
            auto* shown = static_cast<Shown*>(data);
            const bool print = response == GTK_RESPONSE_OK;
            if (print) {
                auto* unix_dialog = GTK_PRINT_UNIX_DIALOG(dialog);
                GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(unix_dialog);
                if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(unix_dialog))
                    gtk_print_settings_set_printer(settings, gtk_printer_get_name(printer));
                webkit_print_operation_set_print_settings(shown->operation, settings);
                webkit_print_operation_set_page_setup(
                    shown->operation, gtk_print_unix_dialog_get_page_setup(unix_dialog));
                g_object_unref(settings);
                g_signal_connect(shown->operation, "finished", G_CALLBACK(on_printed), nullptr);
                webkit_print_operation_print(shown->operation);
            } else {
                on_printed(shown->operation, nullptr);
            }
            shown->answered = true;
            shown->guard->closed(print, now_ms());
            gtk_widget_destroy(GTK_WIDGET(dialog));
        }),
        shown);
    // Gone with its answer, or with the window.
    g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) noexcept {
                         auto* shown = static_cast<Shown*>(data);
                         if (!shown->answered) shown->guard->closed(false, now_ms());
                         *shown->dialog = nullptr;
                         g_object_unref(shown->operation);
                         delete shown;
                     }),
                     shown);
    gtk_widget_show(dialog);
}

} // namespace velmora::shell
