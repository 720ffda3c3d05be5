#include "text/ascii_json.h"

#include "base/utf8.h"
#include "text/json_write.h"

#include <algorithm>
#include <functional>

namespace velmora {
namespace {

bool ascii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

} // namespace

std::string ascii_json(std::string json) {
    const std::string_view text(json);
    const auto first = std::ranges::find_if_not(text, ascii);
    if (first == text.end()) return json;
    // Room for the most it can take: each byte that is not ASCII begins at most one escape of
    // six bytes (a character of four bytes takes two), and the room is not filled first.
    const auto others = static_cast<std::size_t>(std::ranges::count_if(text, std::not_fn(ascii)));
    std::string out;
    out.resize_and_overwrite(text.size() + 5 * others, [&](char* start, std::size_t) {
        std::size_t i = static_cast<std::size_t>(first - text.begin());
        char* at = std::ranges::copy(text.substr(0, i), start).out;
        while (i < text.size()) {
            if (ascii(text[i])) {
                *at++ = text[i++];
                continue;
            }
            const Utf8Step step = decode_utf8(text, i);
            i += step.length;
            const char32_t c = step.code_point;
            if (c >= 0x10000) {
                at = write_unicode_escape(at, 0xD800 + ((c - 0x10000) >> 10));
                at = write_unicode_escape(at, 0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                at = write_unicode_escape(at, c);
            }
        }
        return static_cast<std::size_t>(at - start);
    });
    return out;
}

} // namespace velmora
