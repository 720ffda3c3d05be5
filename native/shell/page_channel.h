#pragma once
// The page-command channel: the page-side entry point velmoraShell.invoke(cmd, args) in every
// top-level document, its counterpart in a private script world, and the script-message handler
// there that hands each call to App::page_call and sends the answer back.

#include "app/app.h"
#include "base/result.h"

#include <webkit2/webkit2.h>

#include <string_view>

namespace velmora::shell {

// Adds a script that runs at the start of every top-level document: in the page's own world,
// or in the named script world.
void add_document_start_script(WebKitUserContentManager* content, std::string_view source,
                               const char* world = nullptr);

// Registers the handler and the two channel scripts on the web view's content manager, before
// any page loads. `app` outlives the content manager.
Status connect_page_channel(WebKitUserContentManager* content, App& app);

} // namespace velmora::shell
