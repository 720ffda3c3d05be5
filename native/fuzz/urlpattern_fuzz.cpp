// Fuzzes URL patterns: the first byte picks the options and whether a base URL is given; the
// rest is the pattern, then after a NUL byte the input to match, then after another NUL the base
// URL. Nothing may crash, hang or trip a sanitizer, and test() must agree with exec().

#include "urlpattern/url_pattern.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

// Backtracking regular expressions are exponential in the worst case (as in browsers), so the
// matched input is kept short; with regular-expression groups in the pattern, shorter still.
constexpr std::size_t max_pattern = 256;
constexpr std::size_t max_input = 16;
constexpr std::size_t max_input_with_regexp = 6;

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
    if (pattern_text.size() > max_pattern) return 0;

    const Options options{.ignore_case = (flags & 1) != 0};
    std::optional<std::string_view> base;
    if (flags & 2) base = base_text;

    auto pattern = UrlPattern::create(pattern_text, base, options);
    if (!pattern) return 0;
    const std::size_t limit = pattern->has_regexp_groups() ? max_input_with_regexp : max_input;
    input = input.substr(0, limit);

    auto matched = pattern->test(input, base);
    auto executed = pattern->exec(input, base);
    check(matched.has_value() == executed.has_value());
    if (matched) check(*matched == executed->has_value());

    // The component patterns, compiled again as an init record, must be accepted too.
    const velmora::urlpattern::Init init{
        .protocol = pattern->protocol(), .username = pattern->username(),
        .password = pattern->password(), .hostname = pattern->hostname(),
        .port = pattern->port(),         .pathname = pattern->pathname(),
        .search = pattern->search(),     .hash = pattern->hash()};
    (void)UrlPattern::create(init, std::nullopt, options);
    return 0;
}
