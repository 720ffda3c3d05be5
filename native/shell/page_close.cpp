#include "page_close.h"

#include <string>

namespace velmora::shell {
namespace {

// How long a page may take to agree to a close, or to ask the user, before the window closes.
constexpr guint ANSWER_MS = 4000;

struct Close {
    GtkWindow* window;
    WebKitWebView* view;
    App& app;
    guint timer = 0;
    bool agreed = false;
    // A close the user asked for waits for the page's answer or the user's. Only then does the
    // view's "close" end the window: a page's own window.close() never does (a page cannot quit
    // the program). After "Stay" it is false again, so the "close" WebKit still sends when the
    // page's own answer does not follow within 50 ms of the question's (its try-close timer,
    // restarted after the question, as happens on a busy machine) is dropped too.
    bool asking = false;
    bool question_open = false; // the page's "Leave this page?" is showing
    // The user asked to close while the question was about a navigation: it is carried out
    // once the user has answered.
    bool close_waiting = false;
    // The program's own question before a close (a download runs) is showing; "Quit" sets
    // quit_anyway, and the page is asked next.
    bool asking_first = false;
    bool quit_anyway = false;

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

    // Asks the page whether it may be left, with a time limit for its answer.
    void ask_page() {
        asking = true;
        timer = g_timeout_add(
            ANSWER_MS,
            [](gpointer data) noexcept -> gboolean {
                auto* close = static_cast<Close*>(data);
                close->timer = 0;
                close->go();
                return G_SOURCE_REMOVE;
            },
            this);
        webkit_web_view_try_close(view);
    }

    // The user answered the page's question: `leave` is "Leave".
    void answered(bool leave) {
        question_open = false;
        if (asking) { // the question was about this close
            asking = false;
            if (leave) go();
            return;
        }
        if (!close_waiting) return; // a navigation's question, and no close meanwhile
        close_waiting = false;
        if (leave)
            go(); // the page may be left, and the user wants the window closed
        else
            ask_page(); // the page stays for now: the close asks it again
    }
};

// The program's own question before a close, with "Stay" as its default (also Esc); "Quit"
// closes the window as asked, the page's question still to come.
void ask_first(Close* close, const App::CloseQuestion& asked) {
    const std::string question_text(asked.text), detail(asked.detail);
    GtkWidget* question = gtk_message_dialog_new(
        close->window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", question_text.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(question), "%s", detail.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(question), "_Stay", GTK_RESPONSE_CANCEL, "_Quit",
                           GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL);
    gtk_window_set_title(GTK_WINDOW(question), question_text.c_str());
    g_signal_connect(question, "response",
                     G_CALLBACK(+[](GtkDialog* question, gint response, gpointer data) noexcept {
                         auto* close = static_cast<Close*>(data);
                         gtk_widget_destroy(GTK_WIDGET(question));
                         close->asking_first = false;
                         if (response != GTK_RESPONSE_ACCEPT) return;
                         close->quit_anyway = true;
                         gtk_window_close(close->window);
                     }),
                     close);
    close->asking_first = true;
    gtk_widget_show(question);
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) noexcept {
    auto* close = static_cast<Close*>(data);
    if (close->agreed) return FALSE;
    if (close->asking) return TRUE; // the page, or the user, is being asked already
    if (close->asking_first) return TRUE;
    if (close->question_open) {
        close->close_waiting = true; // kept until the navigation's question is answered
        return TRUE;
    }
    if (auto question = close->app.close_question(); question && !close->quit_anyway) {
        ask_first(close, *question);
        return TRUE;
    }
    close->quit_anyway = false;
    close->ask_page();
    return TRUE;
}

void on_view_close(WebKitWebView*, gpointer data) noexcept {
    auto* close = static_cast<Close*>(data);
    if (close->asking) close->go();
}

// The page's question before it is left, for a close or a navigation: a dialog of the window's
// own, with "Stay" as its default. While it is open the user decides, with no time limit.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) noexcept {
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
        return FALSE;
    auto* close = static_cast<Close*>(data);
    close->stop_timer();
    close->question_open = true;
    GtkWidget* question = gtk_message_dialog_new(
        close->window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "Leave this page?");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(question),
                                             "Changes you made may not be saved.");
    gtk_dialog_add_buttons(GTK_DIALOG(question), "_Stay", GTK_RESPONSE_CANCEL, "_Leave",
                           GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL);
    gtk_window_set_title(GTK_WINDOW(question), "Leave this page?");
    // A group of its own: the question's grab keeps the page's input away, but not the window's
    // close button or Quit, which GTK would otherwise drop while a modal dialog of its group is
    // open; such a close is kept until the user has answered.
    GtkWindowGroup* group = gtk_window_group_new();
    gtk_window_group_add_window(group, GTK_WINDOW(question));
    g_object_unref(group);
    struct Asked {
        Close* close;
        WebKitScriptDialog* script;
    };
    // One handler, in this order: the page gets its answer and the question goes, and only
    // then may the window close.
    g_signal_connect_data(
        question, "response",
        G_CALLBACK(+[](GtkDialog* question, gint response, gpointer data) noexcept {
            const Asked asked = *static_cast<Asked*>(data);
            const bool leave = response == GTK_RESPONSE_ACCEPT;
            webkit_script_dialog_confirm_set_confirmed(asked.script, leave);
            webkit_script_dialog_close(asked.script);
            g_signal_handlers_disconnect_by_data(question, data);
            gtk_widget_destroy(GTK_WIDGET(question));
            asked.close->answered(leave);
        }),
        new Asked{close, webkit_script_dialog_ref(dialog)},
        +[](gpointer data, GClosure*) noexcept {
            auto* asked = static_cast<Asked*>(data);
            webkit_script_dialog_unref(asked->script);
            delete asked;
        },
        GConnectFlags(0));
    gtk_widget_show(question);
    return TRUE;
}

} // namespace

void connect_page_close(GtkWindow* window, WebKitWebView* view, App& app) {
    auto* close = new Close{window, view, app};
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
