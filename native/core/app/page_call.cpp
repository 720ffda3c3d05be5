#include "app/page_call.h"

#include "policy/access.h"
#include "url/url.h"

namespace velmora {
namespace {

// The origin of a document's address. The URL Standard gives addresses of non-special schemes
// an opaque origin; the web view treats one with a host (the local origin's) as the tuple of
// scheme, host and port, and so does this check.
std::optional<url::Origin> document_origin(std::string_view address) {
    auto parsed = url::parse(address);
    if (!parsed) return std::nullopt;
    url::Origin origin = parsed->origin();
    if (!origin.opaque) return origin;
    if (parsed->is_special() || !parsed->host ||
        std::holds_alternative<url::EmptyHost>(*parsed->host))
        return std::nullopt;
    return url::Origin{false, parsed->scheme, parsed->host, parsed->port};
}

bool same_origin(std::string_view a, std::string_view b) {
    auto x = document_origin(a), y = document_origin(b);
    return x && y && *x == *y;
}

} // namespace

Result<std::string> answer_page_call(const PageCall& call, Window& window, AppState* state,
                                     Platform& platform, const CommandHandler& handler) {
    const std::string command(call.command);
    if (!same_origin(call.document_url, window.current_url()))
        return fail("stale page: " + command + " was called from a document that window " +
                    window.label() + " no longer shows");
    if (!policy::page_access_allowed(call.command, window.label(), call.document_url))
        return fail(policy::refusal_text(call.command));
    if (!state || !handler) return fail("no application state for " + command);
    auto answer = handler(call.command, call.args_json, window, *state, platform);
    if (!answer) return fail("unrecognised command: " + command);
    return std::move(*answer);
}

} // namespace velmora
