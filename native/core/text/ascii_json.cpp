#include "text/ascii_json.h"

#include "base/utf8.h"

#include <algorithm>

namespace velmora {
namespace {

void append_escape(std::string& out, unsigned unit) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += HEX[(unit >> shift) & 0xF];
}

bool ascii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

} // namespace

std::string ascii_json(std::string json) {
    const auto first = std::ranges::find_if_not(json, ascii);
    if (first == json.end()) return json;
    std::string out;
    // Most non-ASCII characters take three bytes and six escaped: room for some growth.
    out.reserve(json.size() + json.size() / 4);
    const std::string_view text(json);
    std::size_t i = static_cast<std::size_t>(first - json.begin());
    out.append(text.substr(0, i));
    while (i < text.size()) {
        const std::size_t run = i;
        while (i < text.size() && ascii(text[i]))
            ++i;
        out.append(text.substr(run, i - run));
        if (i == text.size()) break;
        const Utf8Step step = decode_utf8(text, i);
        i += step.length;
        const char32_t c = step.code_point;
        if (c >= 0x10000) {
            append_escape(out, 0xD800 + ((c - 0x10000) >> 10));
            append_escape(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            append_escape(out, c);
        }
    }
    return out;
}

} // namespace velmora
