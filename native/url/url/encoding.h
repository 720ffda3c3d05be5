#pragma once
// Byte-level helpers of the URL parser: UTF-8 decoding with replacement, percent-encoding
// against the URL Standard's encode sets, and percent-decoding.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::url {

// The percent-encode sets. Every byte at or above 0x80 is in all of them, so encoding the UTF-8
// bytes of a code point one by one is the same as encoding the code point.
enum class EncodeSet : std::uint8_t {
    C0Control = 1u << 0,
    Fragment = 1u << 1,
    Query = 1u << 2,
    SpecialQuery = 1u << 3,
    Path = 1u << 4,
    Userinfo = 1u << 5,
    Component = 1u << 6,
    FormUrlencoded = 1u << 7,
};

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends `byte`, percent-encoded ("%" and two upper-case hex digits) if it is in `set`.
void append_encoded(std::string& out, unsigned char byte, EncodeSet set);
// Appends every byte of `text` as append_encoded does; with space_as_plus, U+0020 becomes "+"
// (the application/x-www-form-urlencoded serializer).
void append_encoded(std::string& out, std::string_view text, EncodeSet set,
                    bool space_as_plus = false);
std::string percent_encode(std::string_view text, EncodeSet set, bool space_as_plus = false);

// The value of an ASCII hex digit of either case, or -1 for any other byte.
int hex_value(char c);

// Percent-decoding: "%" followed by two hex digits becomes that byte; anything else is kept.
std::string percent_decode(std::string_view text);

// True when `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);
// UTF-8 decode (without BOM handling) and encode again: every ill-formed subsequence becomes
// U+FFFD exactly as the Encoding Standard's UTF-8 decoder replaces it.
std::string replace_invalid_utf8(std::string_view text);

} // namespace velmora::url
