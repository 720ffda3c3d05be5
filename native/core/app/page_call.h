#pragma once
// The checks every page-command call passes before the command handler sees it.

#include "app/app_state.h"
#include "app/platform.h"
#include "app/startup.h"
#include "base/result.h"

#include <string_view>

namespace velmora {

// One call as the page-command channel receives it.
struct PageCall {
    std::string_view command;
    std::string_view args_json;
    // The address of the calling document, as that document itself reports it.
    std::string_view document_url;
};

// Answers a call made in `window`: the JSON result or the rejection text. A call counts only
// from the document the window shows now (same origin as its current address); then the page
// access policy must allow it; only then does the handler run. `state` is null until the setup
// step has registered it.
Result<std::string> answer_page_call(const PageCall& call, Window& window, AppState* state,
                                     Platform& platform, const CommandHandler& handler);

} // namespace velmora
