#pragma once
// A page-command call as the page-command channel makes it (App::page_call), for tests: the work
// handed off the UI thread is finished, and every further part is asked for as the page asks.

#include "app/app.h"
#include "support/fake_platform.h"

#include <optional>
#include <string>

namespace velmora::support {

// The whole answer, or the rejection of the call or of its first refused part.
inline Result<std::string> call_page(App& app, fake::FakePlatform& platform, const PageCall& call) {
    std::optional<Result<AnswerPart>> first;
    app.page_call(call, [&first](Result<AnswerPart> part) { first = std::move(part); });
    platform.finish_off_thread();
    if (!first) return fail("the call was never answered");
    Result<AnswerPart> part = std::move(*first);
    std::string text;
    for (;;) {
        if (!part) return fail(part.error());
        text += part->text;
        if (!part->next) return text;
        part = app.answer_part(call.document_url, part->next);
    }
}

} // namespace velmora::support
