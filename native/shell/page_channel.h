#pragma once
// The page-command channel: the page-side entry point velmoraShell.invoke(cmd, args) in every
// top-level document, its counterpart in a private script world, and the script-message handler
// there that hands each call to App::page_call and sends the answer back.

#include "app/app.h"
#include "base/result.h"

#include <webkit2/webkit2.h>

namespace velmora::shell {

// Registers the handler and the two channel scripts on the web view's content manager, before
// any page loads. `app` outlives the content manager.
Status connect_page_channel(WebKitUserContentManager* content, App& app);

} // namespace velmora::shell
