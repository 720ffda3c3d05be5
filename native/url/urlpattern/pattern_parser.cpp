/*
 * Turns a component's pattern string into a list of parts and renders such a list as an anchored
 * regular expression or as normalised pattern text. Parser reads strict tokens, gathers plain text
 * in pending_, and flushes it through the encoding callback as one fixed part before the next
 * group is added. Wildcard parts carry no expression text, so both generators rebuild it from
 * ParseOptions and need the same options the list was parsed with. The pattern generator adds
 * braces and escapes where a second parse would otherwise read the text differently.
 */
#include "urlpattern/pattern_parser.h"

#include "urlpattern/tokenizer.h"

#include <initializer_list>

namespace velmora::urlpattern {

ParseOptions default_options() {
    return {};
}
// Segments end at "." but no character binds to a group as its prefix, so in "a.:b?" the dot stays
// fixed text and is not optional.
ParseOptions hostname_options() {
    return {".", "", false};
}
// With "/" as prefix too, the slash in "/:id?" belongs to the group and is optional along with it.
ParseOptions pathname_options() {
    return {"/", "/", false};
}

// Works byte by byte; bytes of multi-byte UTF-8 characters never equal these ASCII ones and pass
// through unchanged. "a.b" becomes "a\.b".
std::string escape_regexp_string(std::string_view input) {
    std::string out;
    for (char c : input) {
        if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// Escapes only what the tokenizer treats as syntax, so that the result parses back as fixed text:
// "a:b" becomes "a\:b".
std::string escape_pattern_string(std::string_view input) {
    std::string out;
    for (char c : input) {
        if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

// For pathnames this gives "[^\/]+?", at least one character and as few as possible. An empty
// delimiter gives "[^]+?", which in ECMAScript matches any character.
std::string segment_wildcard_regexp(const ParseOptions& options) {
    std::string out = "[^";
    out += escape_regexp_string(options.delimiter);
    out += "]+?";
    return out;
}

namespace {

std::string_view modifier_text(Modifier m) {
    switch (m) {
    case Modifier::Optional:
        return "?";
    case Modifier::ZeroOrMore:
        return "*";
    case Modifier::OneOrMore:
        return "+";
    case Modifier::None:
        break;
    }
    return "";
}

// Appends the pieces in order (one append each, which also keeps GCC 12's -Wrestrict quiet).
void append(std::string& out, std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces)
        out += piece;
}

// Unnamed groups are numbered, and a written name cannot start with a digit, so this test tells
// the two apart.
bool starts_with_digit(std::string_view s) {
    return !s.empty() && s[0] >= '0' && s[0] <= '9';
}

// Holds the options and the callback by reference, so both must outlive the parser; parse_pattern
// builds and runs it in a single expression.
class Parser {
public:
    Parser(std::vector<Token> tokens, const ParseOptions& options, const EncodingCallback& encode)
        : tokens_(std::move(tokens)), options_(options), encode_(encode),
          segment_wildcard_(segment_wildcard_regexp(options)) {}

    Result<std::vector<Part>> run() {
        while (index_ < tokens_.size()) {
            // A plain character is taken first because it may be the prefix of the group behind
            // it. If no group follows, the same token is used as fixed text further down.
            const Token* char_token = try_consume(TokenType::Char);
            const Token* name_token = try_consume(TokenType::Name);
            const Token* regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
            if (name_token || regexp_or_wildcard) {
                std::string prefix = char_token ? char_token->value : "";
                // Only the configured prefix binds to a group without braces. In a pathname "/:id"
                // keeps "/" as prefix, while in "a:id" the "a" joins the pending fixed text.
                if (!prefix.empty() && prefix != options_.prefix) {
                    pending_ += prefix;
                    prefix.clear();
                }
                if (auto s = flush_pending(); !s) return fail(s.error());
                const Token* modifier = try_consume_modifier();
                if (auto s = add_part(prefix, name_token, regexp_or_wildcard, "", modifier); !s)
                    return fail(s.error());
                continue;
            }
            // An escaped character is not tried as a prefix, so "\/:id" yields fixed text "/"
            // followed by a group without prefix.
            const Token* fixed = char_token ? char_token : try_consume(TokenType::EscapedChar);
            if (fixed) {
                pending_ += fixed->value;
                continue;
            }
            // A braced group is text, at most one name, regexp or wildcard, more text, then "}".
            // Nested braces fit none of these steps and end in the error below.
            if (try_consume(TokenType::Open)) {
                std::string prefix = consume_text();
                name_token = try_consume(TokenType::Name);
                regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
                std::string suffix = consume_text();
                if (!try_consume(TokenType::Close)) return unexpected_token("\"}\"");
                const Token* modifier = try_consume_modifier();
                if (auto s = add_part(prefix, name_token, regexp_or_wildcard, suffix, modifier); !s)
                    return fail(s.error());
                continue;
            }
            // Only End may be left at this point. A modifier with no group before it, as in "a?",
            // or a stray "}" is reported as an error.
            if (auto s = flush_pending(); !s) return fail(s.error());
            if (!try_consume(TokenType::End)) return unexpected_token("the end of the pattern");
        }
        return std::move(parts_);
    }

private:
    // On a mismatch the position stays put, so callers can try one type after another. The
    // pointers stay valid because tokens_ is not changed during the run.
    const Token* try_consume(TokenType type) {
        if (index_ >= tokens_.size() || tokens_[index_].type != type) return nullptr;
        return &tokens_[index_++];
    }
    const Token* try_consume_modifier() {
        if (const Token* t = try_consume(TokenType::OtherModifier)) return t;
        return try_consume(TokenType::Asterisk);
    }
    // After a name the asterisk is left for try_consume_modifier: ":id*" is a repeated name,
    // whereas "**" is a wildcard followed by a modifier. A regexp may follow the name, as in
    // ":id(\d+)".
    const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
        const Token* t = try_consume(TokenType::Regexp);
        if (!name_token && !t) t = try_consume(TokenType::Asterisk);
        return t;
    }
    std::string consume_text() {
        std::string out;
        for (;;) {
            const Token* t = try_consume(TokenType::Char);
            if (!t) t = try_consume(TokenType::EscapedChar);
            if (!t) return out;
            out += t->value;
        }
    }
    std::unexpected<std::string> unexpected_token(std::string_view wanted) const {
        // In range at both call sites, since End has not been consumed yet when they fail.
        const Token& t = tokens_[index_];
        return fail("expected " + std::string(wanted) + " at offset " + std::to_string(t.index));
    }

    Status flush_pending() {
        if (pending_.empty()) return {};
        // The callback sees the whole run, such as "foo", instead of single characters.
        auto encoded = encode_(pending_);
        if (!encoded) return fail(encoded.error());
        pending_.clear();
        parts_.push_back({PartType::FixedText, std::move(*encoded), Modifier::None, "", "", ""});
        return {};
    }

    Status add_part(const std::string& prefix, const Token* name_token,
                    const Token* regexp_or_wildcard, const std::string& suffix,
                    const Token* modifier_token) {
        Modifier modifier = Modifier::None;
        if (modifier_token) {
            if (modifier_token->value == "?")
                modifier = Modifier::Optional;
            else if (modifier_token->value == "*")
                modifier = Modifier::ZeroOrMore;
            else
                modifier = Modifier::OneOrMore;
        }
        // Braces without a group or modifier are plain text and merge with their neighbours:
        // "a{b}c" ends up as one part "abc". The suffix can be ignored, because with no group in
        // between the first consume_text has taken all the text.
        if (!name_token && !regexp_or_wildcard && modifier == Modifier::None) {
            pending_ += prefix;
            return {};
        }
        if (auto s = flush_pending(); !s) return s;
        if (!name_token && !regexp_or_wildcard) {
            // An empty group with a modifier, as in "{}?", adds no part.
            if (prefix.empty()) return {};
            auto encoded = encode_(prefix);
            if (!encoded) return fail(encoded.error());
            parts_.push_back({PartType::FixedText, std::move(*encoded), modifier, "", "", ""});
            return {};
        }
        std::string regexp;
        if (!regexp_or_wildcard)
            regexp = segment_wildcard_;
        else if (regexp_or_wildcard->type == TokenType::Asterisk)
            regexp = FULL_WILDCARD_REGEXP;
        else
            regexp = regexp_or_wildcard->value;

        PartType type = PartType::Regexp;
        // A regexp spelled exactly like a wildcard is stored as that wildcard, so "(.*)" and "*"
        // give the same part. The value is left empty for the generators to fill in.
        if (regexp == segment_wildcard_) {
            type = PartType::SegmentWildcard;
            regexp.clear();
        } else if (regexp == FULL_WILDCARD_REGEXP) {
            type = PartType::FullWildcard;
            regexp.clear();
        }
        std::string name;
        if (name_token)
            name = name_token->value;
        else
            name = std::to_string(next_numeric_name_++);
        // Fixed parts have an empty name, which no group has, so they cannot collide.
        for (const Part& p : parts_)
            if (p.name == name) return fail("duplicate group name \"" + name + "\"");
        // Prefix and suffix are encoded like fixed text, but the regexp itself is stored as
        // written.
        auto encoded_prefix = encode_(prefix);
        if (!encoded_prefix) return fail(encoded_prefix.error());
        auto encoded_suffix = encode_(suffix);
        if (!encoded_suffix) return fail(encoded_suffix.error());
        parts_.push_back({type, std::move(regexp), modifier, std::move(name),
                          std::move(*encoded_prefix), std::move(*encoded_suffix)});
        return {};
    }

    std::vector<Token> tokens_;
    const ParseOptions& options_;
    const EncodingCallback& encode_;
    std::string segment_wildcard_;
    std::vector<Part> parts_;
    std::string pending_;
    std::size_t index_ = 0;
    unsigned next_numeric_name_ = 0;
};

} // namespace

Result<std::vector<Part>> parse_pattern(std::string_view input, const ParseOptions& options,
                                        const EncodingCallback& encode) {
    auto tokens = tokenize(input, TokenizePolicy::Strict);
    if (!tokens) return fail(tokens.error());
    return Parser(std::move(*tokens), options, encode).run();
}

// The wrapper added for a non-fixed part opens one capturing group, in the same order as names;
// the other parentheses added here are non-capturing so that they do not shift the numbering. "^"
// and "$" make the expression cover the whole component.
GeneratedRegexp generate_regexp(const std::vector<Part>& parts, const ParseOptions& options) {
    GeneratedRegexp out;
    std::string& r = out.source;
    r += '^';
    const std::string segment = segment_wildcard_regexp(options);
    for (const Part& part : parts) {
        const std::string_view mod = modifier_text(part.modifier);
        if (part.type == PartType::FixedText) {
            if (part.modifier == Modifier::None)
                r += escape_regexp_string(part.value);
            else
                append(r, {"(?:", escape_regexp_string(part.value), ")", mod});
            continue;
        }
        out.names.push_back(part.name);
        std::string_view value = part.value;
        if (part.type == PartType::SegmentWildcard)
            value = segment;
        else if (part.type == PartType::FullWildcard)
            value = FULL_WILDCARD_REGEXP;
        const bool single = part.modifier == Modifier::None || part.modifier == Modifier::Optional;
        // For repeated groups the capture encloses the repetition, "((?:x)+)", so it holds all the
        // matched text and not just the last round.
        if (part.prefix.empty() && part.suffix.empty()) {
            if (single)
                append(r, {"(", value, ")", mod});
            else
                append(r, {"((?:", value, ")", mod, ")"});
            continue;
        }
        const std::string prefix = escape_regexp_string(part.prefix);
        const std::string suffix = escape_regexp_string(part.suffix);
        if (single) {
            // "/:id?" in a pathname gives "(?:\/([^\/]+?))?": the slash is optional together with
            // the group but stays out of the capture.
            append(r, {"(?:", prefix, "(", value, ")", suffix, ")", mod});
            continue;
        }
        // Between repetitions the suffix and prefix must appear again, inside the capture. With V
        // for the segment expression, "/:id+" gives "(?:\/((?:V)(?:\/(?:V))*))", which captures
        // "a/b/c" from "/a/b/c".
        append(r, {"(?:", prefix, "((?:", value, ")(?:", suffix, prefix, "(?:", value, "))*)",
                   suffix, ")"});
        // The expression already covers one or more rounds, so making all of it optional adds the
        // zero case.
        if (part.modifier == Modifier::ZeroOrMore) r += "?";
    }
    r += "$";
    return out;
}

std::string generate_pattern_string(const std::vector<Part>& parts, const ParseOptions& options) {
    std::string r;
    const std::string segment = segment_wildcard_regexp(options);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const Part& part = parts[i];
        const Part* previous = i > 0 ? &parts[i - 1] : nullptr;
        const Part* next = i + 1 < parts.size() ? &parts[i + 1] : nullptr;
        const std::string_view mod = modifier_text(part.modifier);
        if (part.type == PartType::FixedText) {
            if (part.modifier == Modifier::None)
                r += escape_pattern_string(part.value);
            else
                append(r, {"{", escape_pattern_string(part.value), "}", mod});
            continue;
        }
        const bool custom_name = !starts_with_digit(part.name);
        // A suffix, or a prefix other than the implicit one, can only be written inside braces.
        bool needs_grouping =
            !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
        // A bare ":id" would swallow what follows it if that can continue the name: "{:id}x"
        // without its braces would read as the name "idx".
        if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard &&
            part.modifier == Modifier::None && next && next->prefix.empty() &&
            next->suffix.empty()) {
            if (next->type == PartType::FixedText) {
                if (!next->value.empty() &&
                    is_valid_name_code_point(decode_at(next->value, 0).value, false))
                    needs_grouping = true;
            } else if (starts_with_digit(next->name)) {
                // The next group is unnamed, so its text would attach to this name: "{:id}(\d+)"
                // without braces would make "\d+" the expression of "id".
                needs_grouping = true;
            }
        }
        // Fixed text ending in the prefix character would lose it to this group on the next parse.
        // In a pathname "/{:id}" must keep its braces, or the slash would become the group's
        // prefix.
        if (!needs_grouping && part.prefix.empty() && previous &&
            previous->type == PartType::FixedText && !previous->value.empty() &&
            !options.prefix.empty() && previous->value.back() == options.prefix.back())
            needs_grouping = true;

        if (needs_grouping) r += "{";
        r += escape_pattern_string(part.prefix);
        if (custom_name) append(r, {":", part.name});
        if (part.type == PartType::Regexp) {
            append(r, {"(", part.value, ")"});
        } else if (part.type == PartType::SegmentWildcard && !custom_name) {
            // An unnamed segment wildcard has no short form, so its expression is written out.
            append(r, {"(", segment, ")"});
        } else if (part.type == PartType::FullWildcard) {
            // "*" is used only where it cannot be read as a modifier of the group before it. After
            // "(a)" a bare "*" would repeat that group, so "(.*)" is written instead; after "(a)?"
            // the modifier slot is taken and "*" is clear.
            if (!custom_name &&
                (!previous || previous->type == PartType::FixedText ||
                 previous->modifier != Modifier::None || needs_grouping || !part.prefix.empty()))
                r += "*";
            else
                append(r, {"(", FULL_WILDCARD_REGEXP, ")"});
        }
        // Inside the braces a suffix could also be absorbed by the name. The backslash ends the
        // name, so name "id" with suffix "x" is written "{:id\x}".
        if (part.type == PartType::SegmentWildcard && custom_name && !part.suffix.empty() &&
            is_valid_name_code_point(decode_at(part.suffix, 0).value, false))
            r += "\\";
        r += escape_pattern_string(part.suffix);
        if (needs_grouping) r += "}";
        // Comes after the closing brace so that it applies to the prefix and suffix as well.
        r += mod;
    }
    return r;
}

} // namespace velmora::urlpattern
