#include "urlpattern/component.h"

namespace velmora::urlpattern {

Result<Component> Component::compile(std::string_view input, const EncodingCallback& encode,
                                     const ParseOptions& options) {
    auto parts = parse_pattern(input, options, encode);
    if (!parts) return fail(parts.error());

    Component c;
    c.pattern_ = generate_pattern_string(*parts, options);
    GeneratedRegexp generated = generate_regexp(*parts, options);
    c.names_ = std::move(generated.names);
    for (const Part& p : *parts) {
        if (p.type == PartType::Regexp) c.has_regexp_groups_ = true;
        if (p.type != PartType::FixedText)
            c.bare_optional_.push_back(p.modifier == Modifier::Optional && p.prefix.empty() &&
                                       p.suffix.empty());
    }

    // Fixed text, possibly followed by one plain full wildcard, needs no regular expression
    // (case folding excepted: that is left to the engine).
    if (!options.ignore_case) {
        std::string fixed;
        std::size_t i = 0;
        for (; i < parts->size(); ++i) {
            const Part& p = (*parts)[i];
            if (p.type != PartType::FixedText || p.modifier != Modifier::None) break;
            fixed += p.value;
        }
        if (i == parts->size()) {
            c.matcher_ = Matcher::Exact;
            c.head_ = std::move(fixed);
            return c;
        }
        const Part& last = (*parts)[i];
        if (i + 1 == parts->size() && last.type == PartType::FullWildcard &&
            last.modifier == Modifier::None) {
            c.matcher_ = Matcher::LiteralThenAny;
            c.head_ = std::move(fixed) + last.prefix;
            c.tail_ = last.suffix;
            return c;
        }
    }

    if (generated.source.size() > UrlPattern::MAX_REGEX_SOURCE)
        return fail("pattern \"" + std::string(input) +
                    "\" is too long for the regular-expression engine");
    auto flags = std::regex::ECMAScript;
#if defined(__GLIBCXX__)
    // libstdc++'s breadth-first executor: polynomial time whatever the pattern, and recursion
    // bounded by the pattern rather than by the input. It gives the same matches and groups as
    // the default backtracking executor for every expression a pattern can produce (it only
    // refuses back-references, which Unicode-mode ECMAScript refuses here too).
    flags |= std::regex_constants::__polynomial;
#endif
    if (options.ignore_case) flags |= std::regex::icase;
    try {
        c.regex_ = std::regex(generated.source, flags);
    } catch (const std::regex_error& e) {
        return fail("invalid regular expression in pattern \"" + std::string(input) +
                    "\": " + e.what());
    }
    return c;
}

Result<std::optional<Captures>> Component::match(std::string_view input) const {
    switch (matcher_) {
    case Matcher::Exact:
        if (input != head_) return std::nullopt;
        return Captures{};
    case Matcher::LiteralThenAny: {
        if (input.size() < head_.size() + tail_.size() || !input.starts_with(head_) ||
            !input.ends_with(tail_))
            return std::nullopt;
        // The wildcard's "." matches no line terminator, but the URL parser strips newlines from
        // every component, so the rest of the input is the group whatever it holds.
        return Captures{
            std::string(input.substr(head_.size(), input.size() - head_.size() - tail_.size()))};
    }
    case Matcher::Regex:
        break;
    }
    if (input.size() > UrlPattern::MAX_REGEX_INPUT)
        return fail("URL component of " + std::to_string(input.size()) +
                    " bytes is too long to match against pattern \"" + pattern_ + "\"");
    std::match_results<std::string_view::const_iterator> m;
    bool found = false;
    try {
        found = std::regex_search(input.begin(), input.end(), m, regex_);
    } catch (const std::regex_error& e) {
        return fail(std::string("regular expression failed: ") + e.what());
    }
    if (!found) return std::nullopt;
    Captures captures;
    for (std::size_t i = 1; i < m.size() && captures.size() < names_.size(); ++i) {
        // ECMAScript rejects an iteration of "?" that matches the empty string, so such a group
        // stays unmatched; the standard library's engine lets the iteration capture "".
        const bool empty_iteration = bare_optional_[captures.size()] && m[i].length() == 0;
        captures.push_back(m[i].matched && !empty_iteration ? std::optional<std::string>(m[i].str())
                                                            : std::nullopt);
    }
    captures.resize(names_.size());
    return captures;
}

} // namespace velmora::urlpattern
