#pragma once
// One compiled component of a URL pattern: its normalised pattern string, its group names and
// the matcher. Fixed text, and fixed text ending in one plain "*" (the common "/*"), are matched
// by comparison; everything else by the ECMAScript regular expression the parts generate.

#include "base/result.h"
#include "urlpattern/pattern_parser.h"
#include "urlpattern/url_pattern.h"

#include <cstddef>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::urlpattern {

// The captured groups of a match, in the order of the component's names.
using Captures = std::vector<std::optional<std::string>>;

class Component {
public:
    // Fails, among other reasons, when the regular expression is longer than
    // UrlPattern::MAX_REGEX_SOURCE.
    static Result<Component> compile(std::string_view input, const EncodingCallback& encode,
                                     const ParseOptions& options);

    const std::string& pattern_string() const { return pattern_; }
    const std::vector<std::string>& names() const { return names_; }
    bool has_regexp_groups() const { return has_regexp_groups_; }

    // nullopt when `input` does not match; an error when it is too long for the regex engine
    // (UrlPattern::MAX_REGEX_INPUT).
    Result<std::optional<Captures>> match(std::string_view input) const;

private:
    enum class Matcher { Exact, LiteralThenAny, Regex };

    std::string pattern_;
    std::vector<std::string> names_;
    // Per group: whether it is a bare "(...)?" whose empty capture reads as unmatched.
    std::vector<bool> bare_optional_;
    bool has_regexp_groups_ = false;
    Matcher matcher_ = Matcher::Regex;
    std::string head_; // Exact: the whole text; LiteralThenAny: the text before the wildcard
    std::string tail_; // LiteralThenAny: the text after the wildcard
    std::regex regex_; // Regex only
};

} // namespace velmora::urlpattern
