/*
 * Clips in one pass by copying runs: bytes that stay are only counted, and a run is appended in
 * one piece when a character must be dropped or replaced, or at the end.
 */
#include "text/clip.h"

#include "base/utf8.h"

#include <algorithm>

namespace velmora {
namespace {

bool is_control(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

} // namespace

std::string clip(std::string_view utf8, std::size_t max_code_points) {
    std::string out;
    // A code point takes at most four bytes in UTF-8.
    out.reserve(std::min(utf8.size(), max_code_points * 4));
    std::size_t kept = 0, i = 0;
    std::size_t run = 0; // start of the bytes kept but not yet copied out
    while (i < utf8.size() && kept < max_code_points) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte >= 0x20 && byte < 0x7F) { // printable ASCII, the common case
            ++i, ++kept;
            continue;
        }
        const Utf8Step d = decode_utf8(utf8, i);
        // A dropped control character does not raise `kept`. With "a\x01b" and a limit of 2, "a"
        // is copied out, `run` moves to 2, and the result is "ab".
        if (d.ill_formed || is_control(d.code_point)) {
            out.append(utf8, run, i - run);
            if (d.ill_formed) out += "\xEF\xBF\xBD", ++kept; // U+FFFD
            run = i + d.length;
        } else {
            ++kept;
        }
        i += d.length;
    }
    out.append(utf8, run, i - run);
    return out;
}

} // namespace velmora
