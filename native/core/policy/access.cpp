#include "policy/access.h"

#include "base/result.h"
#include "config/addresses.h"
#include "config/site.h"
#include "url/url.h"
#include "urlpattern/url_pattern.h"

namespace velmora::policy {
namespace {

// Whether the address is at the local origin this shell serves: its own asset scheme, with the
// host compared as written, as the shell answers only that one. The http form of the local origin
// is served by nothing here, so whatever answers there (any process listening on the loopback
// interface) is a remote page and gets no local grant.
bool is_local_page(const url::Url& page) {
    return page.scheme == config::LOCAL_SCHEME && page.hostname() == config::LOCAL_HOST &&
           !page.port;
}

// The store site's pages, compiled once: compiling a pattern builds a regular expression for
// each of its components. A pattern that does not compile matches no page.
bool store_page(std::string_view page_url) {
    static const Result<urlpattern::UrlPattern> pattern =
        urlpattern::UrlPattern::create(std::string(config::SITE) + "/*");
    if (!pattern) return false;
    auto matched = pattern->test(page_url);
    return matched && *matched;
}

} // namespace

bool page_may_call(Grant grant, std::string_view page_url) {
    auto page = url::parse(page_url);
    if (!page) return false;
    if (is_local_page(*page)) return true;
    return grant == Grant::site && store_page(page_url);
}

std::string refusal_text(std::string_view command) {
    return "command `" + std::string(command) + "` is not allowed for this page";
}

} // namespace velmora::policy
