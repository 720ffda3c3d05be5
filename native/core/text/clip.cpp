#include "text/clip.h"

#include <algorithm>

namespace velmora {
namespace {

struct Decoded {
    char32_t code_point;
    std::size_t length; // bytes taken: the sequence, or its maximal ill-formed prefix
    bool ill_formed = false;
};

bool continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Decodes the code point at the start of `text` (not empty). Ill-formed input is taken as
// its maximal subpart, the way Unicode's U+FFFD substitution practice counts it.
Decoded decode(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {lead, 1};
    std::size_t need = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2, value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3, value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F; // nothing beyond U+10FFFF
    } else {
        return {0xFFFD, 1, true};
    }
    std::size_t i = 1;
    for (; i <= need; ++i) {
        if (i >= text.size()) return {0xFFFD, i, true};
        const auto byte = static_cast<unsigned char>(text[i]);
        if (i == 1 ? (byte < low || byte > high) : !continuation(byte)) return {0xFFFD, i, true};
        value = (value << 6) | (byte & 0x3F);
    }
    return {value, i};
}

bool is_control(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

} // namespace

std::string clip(std::string_view utf8, std::size_t max_code_points) {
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
        const Decoded d = decode(utf8.substr(i));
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
