/*
 * Decodes one code point: the lead byte fixes the length and the second byte's range, then each
 * continuation byte adds six bits.
 */
#include "base/utf8.h"

namespace velmora {

Utf8Step decode_utf8(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) return {lead, 1};
    std::size_t need = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    char32_t value = 0;
    // C0 and C1 could only begin overlong forms, so they fall through to the error.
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
    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= text.size()) return {0xFFFD, k, true};
        const auto byte = static_cast<unsigned char>(text[i + k]);
        // The offending byte is not taken: E2 82 41 gives length 2, and 41 starts the next step.
        if (byte < low || byte > high) return {0xFFFD, k, true};
        low = 0x80, high = 0xBF;
        value = (value << 6) | (byte & 0x3F);
    }
    return {value, need + 1};
}

} // namespace velmora
