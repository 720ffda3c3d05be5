/*
 * Walks the JSON text from backslash to backslash and rewrites surrogate escapes that lack their
 * other half. The output string is created at the first such escape. From then on the untouched
 * stretch before each one is copied as it is met, and the tail at the end.
 */
#include "text/lone_surrogates.h"

#include <cstring>

namespace velmora {
namespace {

// The code unit of the escape "\uXXXX" at `at`, or -1 when there is none.
int escaped_unit(std::string_view json, std::size_t at) {
    if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = json[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool high(int unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool low(int unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::optional<std::string> replace_lone_surrogates(std::string_view json) {
    std::optional<std::string> out;
    std::size_t copied = 0; // json[0, copied) is in `out` already
    std::size_t at = 0;
    while (true) {
        const void* found = std::memchr(json.data() + at, '\\', json.size() - at);
        if (!found) break;
        at = static_cast<std::size_t>(static_cast<const char*>(found) - json.data());
        const int unit = escaped_unit(json, at);
        if (high(unit) && low(escaped_unit(json, at + 6))) {
            at += 12; // a pair: one character
            continue;
        }
        if (!high(unit) && !low(unit)) {
            at += 2; // any other escape, "\\" included
            continue;
        }
        if (!out) out.emplace().reserve(json.size());
        out->append(json.substr(copied, at - copied)).append("\\ufffd");
        at += 6;
        copied = at;
    }
    if (out) out->append(json.substr(copied));
    return out;
}

} // namespace velmora
