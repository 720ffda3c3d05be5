#pragma once
// Print dialogs: the page's window.print() (WebKit's "print" signal) and File > Print... ask
// the core's print guard (guard/print_guard.h) and show GTK's print dialog only when it agrees.
// The dialog never blocks the event loop, nor the page, and has a window group of its own, so
// that the window's close button and Quit still reach the window while it is open; the dialog
// goes with the window. Only the page is printed: while the dialog is open and the page prints,
// what the program puts into a page (the scanner's pill, the offline banner) is off it; and
// "Print to File" proposes the page's title as the name, in the download folder.

#include "guard/print_guard.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace velmora::shell {

class Printing {
public:
    Printing(GtkWindow* window, WebKitWebView* view, guard::PrintGuard& guard);
    Printing(const Printing&) = delete;
    Printing& operator=(const Printing&) = delete;
    ~Printing();

    // File > Print...: the user's own.
    void print_page();

private:
    static gboolean on_page_print(WebKitWebView*, WebKitPrintOperation*, gpointer self) noexcept;
    static gboolean on_input(GtkWidget*, GdkEvent*, gpointer self) noexcept;
    void show(WebKitPrintOperation* operation);

    GtkWindow* window_;
    WebKitWebView* view_;
    guard::PrintGuard& guard_;
    GtkWidget* dialog_ = nullptr;
};

} // namespace velmora::shell
