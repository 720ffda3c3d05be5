#include "text/json_write.h"

#include <bit>
#include <charconv>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {
namespace {

bool needs_escape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}

// Writes the escape of `c`, a byte that needs one, at `out`; returns the end of what it wrote.
char* write_escape(char* out, unsigned char c) {
    const auto short_form = [out](char letter) {
        out[0] = '\\';
        out[1] = letter;
        return out + 2;
    };
    switch (c) {
    case '"':
    case '\\':
        return short_form(static_cast<char>(c));
    case '\b':
        return short_form('b');
    case '\f':
        return short_form('f');
    case '\n':
        return short_form('n');
    case '\r':
        return short_form('r');
    case '\t':
        return short_form('t');
    default:
        return write_unicode_escape(out, c);
    }
}

// The size of `utf8` written as a JSON string, counting each control character as a \u00xx
// (so at most five bytes too many for each): a count that the compiler makes eight bytes at a
// time, in blocks short enough for 16-bit counters.
std::size_t escaped_size(std::string_view utf8) {
    constexpr std::size_t BLOCK = 8192; // 5 x 8192 fits 16 bits
    std::size_t size = utf8.size() + 2;
    for (std::size_t from = 0; from < utf8.size(); from += BLOCK) {
        std::uint16_t extra = 0;
        for (const char byte : utf8.substr(from, BLOCK)) {
            const auto c = static_cast<unsigned char>(byte);
            extra += static_cast<std::uint16_t>((c == '"') + (c == '\\') + 5 * (c < 0x20));
        }
        size += extra;
    }
    return size;
}

} // namespace

void append_json_string(std::string& out, std::string_view utf8) {
    const std::size_t room = escaped_size(utf8);
    const std::size_t at = out.size();
    out.resize_and_overwrite(at + room, [&](char* buffer, std::size_t) {
        char* o = buffer + at;
        const char* p = utf8.data();
        const char* const end = p + utf8.size();
        *o++ = '"';
#if defined(__SSE2__)
        // Sixteen bytes copied at once, then the output moved on to the first byte among them
        // that needs an escape. Every byte left has its room still ahead of `o`, so the copy
        // stays inside the room.
        const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
        const __m128i last_control = _mm_set1_epi8(0x1F);
        while (end - p >= 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), x);
            const __m128i hits =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, backslash)),
                             _mm_cmpeq_epi8(_mm_max_epu8(x, last_control), last_control));
            const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
            if (mask == 0) {
                p += 16, o += 16;
                continue;
            }
            const int plain = std::countr_zero(mask);
            p += plain, o += plain;
            o = write_escape(o, static_cast<unsigned char>(*p++));
        }
#endif
        for (; p < end; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            if (needs_escape(c))
                o = write_escape(o, c);
            else
                *o++ = static_cast<char>(c);
        }
        *o++ = '"';
        return static_cast<std::size_t>(o - buffer);
    });
}

void append_json_int(std::string& out, std::int64_t value) {
    // The longest value, the minimum of int64, takes 20 characters with its sign, so to_chars
    // cannot run out of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

} // namespace velmora
