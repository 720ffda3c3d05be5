/*
 * Encodes and decodes URL text one byte at a time. make_sets builds, at compile time, a 256-entry
 * table that holds for each byte one bit per EncodeSet, so a membership test in in_encode_set or
 * append_encoded is one lookup and one mask. percent_encode wraps the appending overloads;
 * percent_decode turns escapes back into bytes but leaves "+" alone. The UTF-8 helpers walk the
 * text with decode_utf8.
 */
#include "url/encoding.h"

#include "base/utf8.h"

#include <array>

namespace velmora::url {
namespace {

constexpr std::uint8_t bit(EncodeSet set) {
    return static_cast<std::uint8_t>(set);
}

constexpr std::array<std::uint8_t, 256> make_sets() {
    std::array<std::uint8_t, 256> sets{};
    auto add = [&sets](std::string_view chars, std::uint8_t mask) {
        for (char c : chars)
            sets[static_cast<unsigned char>(c)] |= mask;
    };
    // Each set is a smaller one plus a few characters; a character's mask names every set
    // that holds it.
    const std::uint8_t form = bit(EncodeSet::FormUrlencoded);
    // The masks grow from the largest set down to the smaller ones: a character that the path set
    // introduces must also count for userinfo, component and form, so path carries all four bits.
    const std::uint8_t component = form | bit(EncodeSet::Component);
    const std::uint8_t userinfo = component | bit(EncodeSet::Userinfo);
    const std::uint8_t path = userinfo | bit(EncodeSet::Path);
    const std::uint8_t query = path | bit(EncodeSet::Query) | bit(EncodeSet::SpecialQuery);
    for (unsigned c = 0; c < 0x20; ++c)
        sets[c] = 0xFF;
    for (unsigned c = 0x7F; c < 0x100; ++c)
        sets[c] = 0xFF;
    // Fragment gets its bit separately because it does not nest with query: the backtick is in
    // fragment but not in query, and # is in query but not in fragment.
    add(" \"<>`", bit(EncodeSet::Fragment));
    add(" \"#<>", query);
    add("'", bit(EncodeSet::SpecialQuery) | form);
    add("?^`{}", path);
    add("/:;=@[\\]|", userinfo);
    add("$%&+,", component);
    add("!'()~", form);
    return sets;
}

constexpr std::array<std::uint8_t, 256> kSets = make_sets();
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

} // namespace

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool in_encode_set(unsigned char byte, EncodeSet set) {
    return (kSets[byte] & bit(set)) != 0;
}

void append_encoded(std::string& out, unsigned char byte, EncodeSet set) {
    if (kSets[byte] & bit(set)) {
        const char encoded[3] = {'%', HEX_DIGITS[byte >> 4], HEX_DIGITS[byte & 0xF]};
        out.append(encoded, 3);
    } else {
        out.push_back(static_cast<char>(byte));
    }
}

void append_encoded(std::string& out, std::string_view text, EncodeSet set, bool space_as_plus) {
    for (char c : text) {
        if (space_as_plus && c == ' ')
            out.push_back('+');
        else
            append_encoded(out, static_cast<unsigned char>(c), set);
    }
}

std::string percent_encode(std::string_view text, EncodeSet set, bool space_as_plus) {
    std::string out;
    out.reserve(text.size());
    append_encoded(out, text, set, space_as_plus);
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // i + 2 must still lie inside the text, so a cut-off escape is copied as it stands:
        // "%41%4" gives "A%4". The output is not scanned again, so "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
            hex_value(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Step step = decode_utf8(text, i);
        if (step.ill_formed) return false;
        // The loop moves on only by step.length, so it relies on decode_utf8 giving at least 1 for
        // a position inside the text.
        i += step.length;
    }
    return true;
}

std::string replace_invalid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = decode_utf8(text, i);
        if (step.ill_formed)
            out.append("\xEF\xBF\xBD");
        else
            out.append(text.substr(i, step.length));
        i += step.length;
    }
    return out;
}

} // namespace velmora::url
