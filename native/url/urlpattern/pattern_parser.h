#pragma once
// The pattern parser: turns one component's pattern string into a part list, and the part list
// back into a normalised pattern string and into an ECMAScript regular expression.

#include "base/result.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::urlpattern {

enum class PartType { FixedText, Regexp, SegmentWildcard, FullWildcard };
enum class Modifier { None, Optional, ZeroOrMore, OneOrMore };

struct Part {
    PartType type = PartType::FixedText;
    std::string value; // fixed text, or the regular expression of a Regexp part
    Modifier modifier = Modifier::None;
    std::string name;
    std::string prefix;
    std::string suffix;

    bool operator==(const Part&) const = default;
};

// The per-component options: the delimiter that ends a segment wildcard, the code point that
// prefixes an implicit group (both "" or one ASCII character), and case folding.
struct ParseOptions {
    std::string delimiter;
    std::string prefix;
    bool ignore_case = false;
};

ParseOptions default_options();
ParseOptions hostname_options();
ParseOptions pathname_options();

// Canonicalises a piece of fixed text of the component.
using EncodingCallback = std::function<Result<std::string>(std::string_view)>;

Result<std::vector<Part>> parse_pattern(std::string_view input, const ParseOptions& options,
                                        const EncodingCallback& encode);

// The ECMAScript source of the regular expression of a part list, and its group names.
struct GeneratedRegexp {
    std::string source;
    std::vector<std::string> names;
};
GeneratedRegexp generate_regexp(const std::vector<Part>& parts, const ParseOptions& options);

std::string generate_pattern_string(const std::vector<Part>& parts, const ParseOptions& options);

std::string segment_wildcard_regexp(const ParseOptions& options);
inline constexpr std::string_view FULL_WILDCARD_REGEXP = ".*";

std::string escape_regexp_string(std::string_view input);
std::string escape_pattern_string(std::string_view input);

} // namespace velmora::urlpattern
