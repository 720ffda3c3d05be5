// Fuzzes URL patterns: the first byte picks the options and whether a base URL is given; the
// rest is the pattern, then after a NUL byte the input to match, then after another NUL the base
// URL. Nothing may crash, hang or trip a sanitizer; test() must agree with exec(), and the
// normalised pattern strings must be a fixed point of creating a pattern.

#include "url/url.h"
#include "urlpattern/url_pattern.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t PATTERN_LIMIT = 512;
constexpr std::size_t INPUT_LIMIT = 512;

std::string_view take_field(std::string_view& rest) {
    const auto nul = rest.find('\0');
    const std::string_view field = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    return field;
}

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    using velmora::urlpattern::Options;
    using velmora::urlpattern::UrlPattern;
    const std::uint8_t flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string_view pattern_text = take_field(rest);
    std::string_view input = take_field(rest);
    const std::string_view base_text = take_field(rest);
    if (pattern_text.size() > PATTERN_LIMIT) return 0;

    const Options options{.ignore_case = (flags & 1) != 0};
    std::optional<std::string_view> base;
    if (flags & 2) base = base_text;

    auto pattern = UrlPattern::create(pattern_text, base, options);
    if (!pattern) return 0;
    input = input.substr(0, INPUT_LIMIT);

    auto matched = pattern->test(input, base);
    auto executed = pattern->exec(input, base);
    check(matched.has_value() == executed.has_value());
    if (matched) check(*matched == executed->has_value());

    // The normalised component patterns, compiled again as an init record, give themselves back
    // (except where the init record drops a leading "#" or "?", or a trailing ":", and where a
    // port became the protocol's default port only when it was canonicalised).
    const velmora::urlpattern::Init init{.protocol = pattern->protocol(),
                                         .username = pattern->username(),
                                         .password = pattern->password(),
                                         .hostname = pattern->hostname(),
                                         .port = pattern->port(),
                                         .pathname = pattern->pathname(),
                                         .search = pattern->search(),
                                         .hash = pattern->hash()};
    auto again = UrlPattern::create(init, std::nullopt, options);
    check(again.has_value());
    if (!pattern->protocol().ends_with(':')) check(again->protocol() == pattern->protocol());
    if (!pattern->search().starts_with('?')) check(again->search() == pattern->search());
    if (!pattern->hash().starts_with('#')) check(again->hash() == pattern->hash());
    const auto default_port = velmora::url::default_port(pattern->protocol());
    if (!default_port || pattern->port() != std::to_string(*default_port))
        check(again->port() == pattern->port());
    check(again->username() == pattern->username() && again->password() == pattern->password() &&
          again->hostname() == pattern->hostname() && again->pathname() == pattern->pathname());
    return 0;
}
