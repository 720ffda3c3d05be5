/*
 * Copies JSON text through without parsing it, looking only at backslash escapes, and swaps the
 * surrogate escapes that have no partner.
 */
#include "wpt_json.h"

namespace velmora::support {
namespace {

// A character that is no hex digit gives 0x10000, one above the largest code unit. That lies in
// neither surrogate range, so the caller copies the text unchanged.
unsigned hex4(std::string_view s) {
    unsigned v = 0;
    for (char c : s) {
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v |= static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v |= static_cast<unsigned>(c - 'A' + 10);
        else
            return 0x10000; // not an escape of a code unit
    }
    return v;
}

} // namespace

std::string replace_lone_surrogates(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
        if (json[i] != '\\' || i + 1 >= json.size()) {
            out += json[i];
            continue;
        }
        if (json[i + 1] != 'u' || i + 6 > json.size()) {
            out += json.substr(i, 2);
            ++i;
            continue;
        }
        const unsigned unit = hex4(json.substr(i + 2, 4));
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 12 <= json.size() && json.substr(i + 6, 2) == "\\u") {
            const unsigned next = hex4(json.substr(i + 8, 4));
            if (next >= 0xDC00 && next <= 0xDFFF) {
                out += json.substr(i, 12);
                i += 11;
                continue;
            }
        }
        out += (high || low) ? std::string_view("\\uFFFD") : json.substr(i, 6);
        // Only this escape is consumed, so one that follows an unpaired high surrogate is judged
        // on its own.
        i += 5;
    }
    return out;
}

} // namespace velmora::support
