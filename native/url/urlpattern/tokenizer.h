#pragma once
// The pattern tokenizer: splits a pattern string into the tokens the pattern parser and the
// constructor-string parser read. Positions are byte offsets into the UTF-8 input.

#include "base/result.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::urlpattern {

enum class TokenType {
    Open,          // "{"
    Close,         // "}"
    Regexp,        // "(...)", value without the parentheses
    Name,          // ":name", value without the colon
    Char,          // any other code point
    EscapedChar,   // "\x", value without the backslash
    OtherModifier, // "?" or "+"
    Asterisk,      // "*"
    End,
    InvalidChar, // only under the lenient policy
};

struct Token {
    TokenType type = TokenType::End;
    std::size_t index = 0; // where the token starts in the input
    std::string value;
};

// Strict: a malformed token is an error. Lenient: it becomes an InvalidChar token (the
// constructor-string parser reads with this policy and leaves the errors to the components).
enum class TokenizePolicy { Strict, Lenient };

Result<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy);

// One code point decoded from UTF-8 at `pos`; malformed bytes decode one at a time as U+FFFD.
struct CodePoint {
    char32_t value = 0;
    std::size_t length = 0;
};
CodePoint decode_at(std::string_view input, std::size_t pos);

// Whether `cp` may appear in a group name (first: at its start).
bool is_valid_name_code_point(char32_t cp, bool first);

} // namespace velmora::urlpattern
