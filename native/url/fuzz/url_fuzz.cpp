// Fuzz target for the URL parser. The first byte picks what the rest of the input is: a URL,
// a reference against a store page, a new value for one component (a state override), or a
// host. Beyond "no crash, no hang, no sanitizer report" it checks that a parsed URL's href
// parses again to the same href, that the getters agree with the href, and that a state that
// is no override fails without touching the URL.

#include "url/url.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace velmora::url;

namespace {

void check(bool ok, const char* what, std::string_view input) {
    if (ok) return;
    std::fprintf(stderr, "%s: \"%.*s\"\n", what, static_cast<int>(input.size()), input.data());
    std::abort();
}

// A parsed URL's href parses to itself; after a state override that need not hold (a new
// opaque path may end in a space, which a parse trims).
void exercise(const Url& url, std::string_view input, bool reparses) {
    const std::string href = url.href();
    if (reparses) {
        auto again = parse(href);
        check(again.has_value(), "href of a parsed URL does not parse", href);
        check(again->href() == href, "href does not reparse to itself", href);
    }
    check(href.starts_with(url.protocol()), "href does not start with the protocol", input);
    std::string host = url.hostname();
    if (url.port) host.append(":").append(url.port_text());
    check(url.host_text() == host, "host is not hostname:port", input);
    check(url.search().empty() || url.search().front() == '?', "search without \"?\"", input);
    check(url.hash().empty() || url.hash().front() == '#', "hash without \"#\"", input);
    const Origin origin = url.origin();
    check(origin.opaque || !origin.serialize().empty(), "empty tuple origin", input);
    check(!(origin == origin) || !origin.opaque, "opaque origin equals itself", input);
}

const Url& store_page() {
    static const Url base =
        *parse("https://user:pw@store.test:8443/products/screen-x1?variant=2#specs");
    return base;
}

// The overrides the URL API and URL patterns use, then every other state, which must fail.
constexpr State STATES[] = {
    State::SchemeStart,
    State::Host,
    State::Hostname,
    State::Port,
    State::PathStart,
    State::OpaquePath,
    State::Query,
    State::Fragment,
    State::Scheme,
    State::NoScheme,
    State::SpecialRelativeOrAuthority,
    State::PathOrAuthority,
    State::Relative,
    State::RelativeSlash,
    State::SpecialAuthoritySlashes,
    State::SpecialAuthorityIgnoreSlashes,
    State::Authority,
    State::File,
    State::FileSlash,
    State::FileHost,
    State::Path,
};
constexpr std::size_t OVERRIDES = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        if (auto url = parse(input)) exercise(*url, input, true);
        break;
    case 1:
        if (auto url = parse(input, &store_page())) exercise(*url, input, true);
        break;
    case 2: {
        const std::size_t pick = (data[0] / 4) % std::size(STATES);
        const State state = STATES[pick];
        static const Url mail = *parse("mailto:sales@store.test?subject=x#top");
        Url url = state == State::OpaquePath ? mail : store_page();
        if (state == State::PathStart) url.path = std::vector<std::string>{};
        if (state == State::OpaquePath) url.path = std::string();
        if (state == State::Query) url.query = std::string();
        if (state == State::Fragment) url.fragment = std::string();
        const std::string before = url.href();
        const auto status = basic_parse(input, url, state);
        if (pick >= OVERRIDES)
            check(!status && url.href() == before, "a state that is no override was run", input);
        exercise(url, input, false);
        break;
    }
    default:
        if (auto host = parse_host(input, (data[0] / 4) % 2 == 1)) (void)serialize_host(*host);
        (void)domain_to_ascii(input, true);
        break;
    }
    return 0;
}
