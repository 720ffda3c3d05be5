/*
 * Scans a UTF-8 pattern and emits tokens that carry their byte offset, closing the list with End.
 * index_ marks the start of the current token and moves only in add, while next_ and cp_ run ahead
 * as code points are decoded. Names and regexps look ahead on their own and report malformed text
 * through error, which either fails or emits an InvalidChar and lets scanning resume just after
 * the offending opener.
 */
#include "urlpattern/tokenizer.h"

#include <unicode/uchar.h>

namespace velmora::urlpattern {

// pos must lie inside the input, as the first byte is read unchecked. Malformed input yields
// length 1, so a caller that adds the length still advances.
CodePoint decode_at(std::string_view in, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t cp = 0;
    // The smallest value that needs this many bytes. Overlong forms fall below it: C0 80 decodes
    // to 0, less than 0x80, and becomes U+FFFD.
    char32_t min = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
        min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
        min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
        min = 0x10000;
    } else
        return {0xFFFD, 1};
    if (pos + length > in.size()) return {0xFFFD, 1};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return {0xFFFD, 1};
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    // Surrogates and values above U+10FFFF are not valid in UTF-8 even when the byte pattern fits.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0xFFFD, 1};
    return {cp, length};
}

// Follows JavaScript identifiers: "$" and "_" may stand anywhere, while digits and the two joiners
// U+200C and U+200D are allowed only after the first position. In ":id-2" the name ends before the
// "-".
bool is_valid_name_code_point(char32_t cp, bool first) {
    if (cp == U'$' || cp == U'_') return true;
    const auto c = static_cast<UChar32>(cp);
    if (first) return u_hasBinaryProperty(c, UCHAR_ID_START);
    return cp == 0x200C || cp == 0x200D || u_hasBinaryProperty(c, UCHAR_ID_CONTINUE);
}

namespace {

class Tokenizer {
public:
    Tokenizer(std::string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

    Result<std::vector<Token>> run() {
        while (index_ < input_.size()) {
            seek_and_get_next(index_);
            if (cp_ == U'*') {
                add_default(TokenType::Asterisk);
                continue;
            }
            if (cp_ == U'+' || cp_ == U'?') {
                add_default(TokenType::OtherModifier);
                continue;
            }
            if (cp_ == U'\\') {
                // A backslash as the last byte has nothing to escape.
                if (index_ == input_.size() - 1) {
                    if (auto s = error(next_, index_); !s) return fail(s.error());
                    continue;
                }
                // The value starts after the backslash and may span several bytes, while the
                // token's index still points at the backslash.
                const std::size_t escaped = next_;
                get_next();
                add(TokenType::EscapedChar, next_, escaped, next_ - escaped);
                continue;
            }
            if (cp_ == U'{') {
                add_default(TokenType::Open);
                continue;
            }
            if (cp_ == U'}') {
                add_default(TokenType::Close);
                continue;
            }
            if (cp_ == U':') {
                if (auto s = name(); !s) return fail(s.error());
                continue;
            }
            if (cp_ == U'(') {
                if (auto s = regexp(); !s) return fail(s.error());
                continue;
            }
            add_default(TokenType::Char);
        }
        // Added even for empty input, so the list is never empty; both parsers depend on that.
        add(TokenType::End, index_, index_, 0);
        return std::move(tokens_);
    }

private:
    void get_next() {
        const CodePoint c = decode_at(input_, next_);
        cp_ = c.value;
        next_ += c.length;
    }
    void seek_and_get_next(std::size_t at) {
        next_ = at;
        get_next();
    }
    void add(TokenType type, std::size_t next_position, std::size_t value_position,
             std::size_t value_length) {
        // Records the token's start from index_, which must happen before index_ moves on.
        tokens_.push_back({type, index_, std::string(input_.substr(value_position, value_length))});
        index_ = next_position;
    }
    void add_default(TokenType type) { add(type, next_, index_, next_ - index_); }

    // Under the lenient policy this adds a token and returns success, so callers can return its
    // result directly. Scanning continues at next_position: "(a" becomes InvalidChar "(" and then
    // Char "a".
    Status error(std::size_t next_position, std::size_t value_position) {
        if (policy_ == TokenizePolicy::Strict)
            return fail("invalid pattern character at offset " + std::to_string(value_position));
        add(TokenType::InvalidChar, next_position, value_position, next_position - value_position);
        return {};
    }

    Status name() {
        const std::size_t start = next_;
        std::size_t position = start;
        while (position < input_.size()) {
            seek_and_get_next(position);
            // position advances only past accepted code points, so the one that ends the name is
            // left for the next token, although next_ has already moved beyond it.
            if (!is_valid_name_code_point(cp_, position == start)) break;
            position = next_;
        }
        if (position <= start) return error(start, index_);
        add(TokenType::Name, position, start, position - start);
        return {};
    }

    Status regexp() {
        int depth = 1;
        const std::size_t start = next_;
        std::size_t position = start;
        while (position < input_.size()) {
            seek_and_get_next(position);
            // Only ASCII is accepted inside a regexp, and the same check is repeated for escaped
            // characters.
            if (cp_ > 0x7F) return error(start, index_);
            // The group's own parentheses are stripped, so a leading "?" would have nothing to
            // attach to.
            if (position == start && cp_ == U'?') return error(start, index_);
            if (cp_ == U'\\') {
                if (position == input_.size() - 1) return error(start, index_);
                get_next();
                if (cp_ > 0x7F) return error(start, index_);
                // Steps over the escaped character, so "\)" does not close the group.
                position = next_;
                continue;
            }
            if (cp_ == U')') {
                if (--depth == 0) {
                    position = next_;
                    break;
                }
            } else if (cp_ == U'(') {
                ++depth;
                if (position == input_.size() - 1) return error(start, index_);
                // A nested "(" must be followed by "?", which rules out plain capturing groups:
                // "(a(?:b))" is accepted and "(a(b))" is not. The lookahead is then undone so that
                // the "?" is scanned in the next round.
                const std::size_t temporary = next_;
                get_next();
                if (cp_ != U'?') return error(start, index_);
                next_ = temporary;
            }
            position = next_;
        }
        if (depth != 0) return error(start, index_);
        // position is just past the closing parenthesis, so one is taken off: "(abc)" has start 1
        // and position 5, giving length 3. An empty "()" is rejected.
        const std::size_t length = position - start - 1;
        if (length == 0) return error(start, index_);
        add(TokenType::Regexp, position, start, length);
        return {};
    }

    std::string_view input_;
    TokenizePolicy policy_;
    std::vector<Token> tokens_;
    std::size_t index_ = 0;
    std::size_t next_ = 0;
    char32_t cp_ = 0;
};

} // namespace

Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy) {
    return Tokenizer(input, policy).run();
}

} // namespace velmora::urlpattern
