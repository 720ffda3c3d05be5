#pragma once
// The web view's context menu, made true to one window: entries that promise a second window
// are gone ("Open Link" loads the link here, and the page it leaves stays in the history), and
// the entries that save go through the downloads' one path: "Save Link As…" and
// "Save Image As…" ask where, and another site's "Download Linked File" hands the address to
// the browser. At its end, "Copy Page Address", as in the Edit menu.

#include "app/app.h"

#include <webkit2/webkit2.h>

namespace velmora::shell {

class Downloads;

// `downloads` and `app` outlive the view.
void connect_context_menu(WebKitWebView* view, Downloads& downloads, App& app);

} // namespace velmora::shell
