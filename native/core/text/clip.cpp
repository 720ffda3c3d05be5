#include "text/clip.h"

#include "base/utf8.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdint>

namespace velmora {
namespace {

bool is_control(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

// Whether clipping leaves `utf8` as it stands: well-formed, without a control character and
// no longer than `max_code_points`. The loops have no branch, so that the compiler takes
// sixteen bytes at a time; the count goes in blocks short enough for a 16-bit counter.
bool kept_whole(std::string_view utf8, std::size_t max_code_points) {
    if (utf8.size() / 4 > max_code_points) return false; // too long, or not well-formed
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    unsigned char control = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i)
        control |= static_cast<unsigned char>((byte(i) < 0x20) | (byte(i) == 0x7F));
    // U+0080-U+009F are C2 80 to C2 9F; a C2 at the very end is not well-formed anyway.
    for (std::size_t i = 0; i + 1 < utf8.size(); ++i)
        control |= static_cast<unsigned char>((byte(i) == 0xC2) & (byte(i + 1) < 0xA0));
    if (control != 0) return false;
    constexpr std::size_t BLOCK = 0xFFFF;
    std::size_t code_points = 0;
    for (std::size_t from = 0; from < utf8.size(); from += BLOCK) {
        std::uint16_t starts = 0; // bytes that are not continuation bytes
        for (const char c : utf8.substr(from, BLOCK))
            starts += static_cast<std::uint16_t>((static_cast<unsigned char>(c) & 0xC0) != 0x80);
        code_points += starts;
    }
    return code_points <= max_code_points && simdjson::validate_utf8(utf8.data(), utf8.size());
}

} // namespace

std::string clip(std::string_view utf8, std::size_t max_code_points) {
    if (kept_whole(utf8, max_code_points)) return std::string(utf8);
    std::string out;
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
