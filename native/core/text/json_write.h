#pragma once
// The compact JSON writer of the two storage formats: callers write the punctuation, this
// writes the values. Strings are escaped as RFC 8259 requires and no further: '"', '\' and
// U+0000-U+001F (as \b \f \n \r \t where those exist, else \u00xx); all else, non-ASCII
// included, is written as it stands.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

void append_json_string(std::string& out, std::string_view utf8);
void append_json_int(std::string& out, std::int64_t value);

// Writes the escape "\uXXXX" of one UTF-16 code unit at `out`, in lower-case hex; returns the
// end of the six bytes it wrote.
inline char* write_unicode_escape(char* out, std::uint16_t unit) {
    static constexpr char HEX[] = "0123456789abcdef";
    *out++ = '\\';
    *out++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4)
        *out++ = HEX[(unit >> shift) & 0xF];
    return out;
}

} // namespace velmora
