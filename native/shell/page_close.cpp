#include "page_close.h"

namespace velmora::shell {
namespace {

// How long a page may take to agree to a close, or to ask the user, before the window closes.
constexpr guint ANSWER_MS = 4000;

struct Close {
    GtkWindow* window;
    WebKitWebView* view;
    guint timer = 0;
    bool agreed = false;
    bool asking = false; // a close waits for the page's answer or the user's
    // The user answered the page's question about a close with "Stay". WebKit still sends
    // "close" when the page's own answer does not follow within 50 ms of the question's (its
    // try-close timer, restarted after the question), as happens on a busy machine: that close
    // is not the page's agreement and is dropped, until the next close asks the page again.
    bool kept = false;

    void stop_timer() {
        if (timer) g_source_remove(timer);
        timer = 0;
    }

    // The page agreed, or did not answer: the window closes for real.
    void go() {
        stop_timer();
        agreed = true;
        gtk_window_close(window);
    }
};

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) noexcept {
    auto* close = static_cast<Close*>(data);
    if (close->agreed) return FALSE;
    if (close->asking) return TRUE; // the page, or the user, is being asked already
    close->kept = false;
    close->asking = true;
    close->timer = g_timeout_add(
        ANSWER_MS,
        [](gpointer data) noexcept -> gboolean {
            auto* close = static_cast<Close*>(data);
            close->timer = 0;
            close->go();
            return G_SOURCE_REMOVE;
        },
        close);
    webkit_web_view_try_close(close->view);
    return TRUE;
}

void on_view_close(WebKitWebView*, gpointer data) noexcept {
    auto* close = static_cast<Close*>(data);
    if (!close->kept) close->go();
}

// The page's question before it is left, for a close or a navigation: a dialog of the window's
// own, with "Stay" as its default. While it is open the user decides, with no time limit.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) noexcept {
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
        return FALSE;
    auto* close = static_cast<Close*>(data);
    close->stop_timer();
    GtkWidget* question = gtk_message_dialog_new(
        close->window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "Leave this page?");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(question),
                                             "Changes you made may not be saved.");
    gtk_dialog_add_buttons(GTK_DIALOG(question), "_Stay", GTK_RESPONSE_CANCEL, "_Leave",
                           GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL);
    gtk_window_set_title(GTK_WINDOW(question), "Leave this page?");
    g_signal_connect(question, "response",
                     G_CALLBACK(+[](GtkDialog*, gint response, gpointer data) noexcept {
                         auto* close = static_cast<Close*>(data);
                         if (!close->asking) return; // a question before a navigation
                         close->asking = false;
                         close->kept = response != GTK_RESPONSE_ACCEPT;
                     }),
                     close);
    g_signal_connect(question, "response",
                     G_CALLBACK(+[](GtkDialog* question, gint response, gpointer dialog) noexcept {
                         auto* script = static_cast<WebKitScriptDialog*>(dialog);
                         webkit_script_dialog_confirm_set_confirmed(
                             script, response == GTK_RESPONSE_ACCEPT);
                         webkit_script_dialog_close(script);
                         webkit_script_dialog_unref(script);
                         gtk_widget_destroy(GTK_WIDGET(question));
                     }),
                     webkit_script_dialog_ref(dialog));
    gtk_widget_show(question);
    return TRUE;
}

} // namespace

void connect_page_close(GtkWindow* window, WebKitWebView* view) {
    auto* close = new Close{window, view};
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), close);
    g_signal_connect(view, "close", G_CALLBACK(on_view_close), close);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), close);
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget* window, gpointer data) noexcept {
                         auto* close = static_cast<Close*>(data);
                         close->stop_timer();
                         g_signal_handlers_disconnect_by_data(close->view, close);
                         g_signal_handlers_disconnect_by_data(window, close);
                         delete close;
                     }),
                     close);
}

} // namespace velmora::shell
