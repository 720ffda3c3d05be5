/*
 * Holds the program's fixed names and its version, and parses the version text in constant
 * evaluation, so that a malformed one stops the compilation of whatever includes this header.
 */
#pragma once
// Who the program is. Fixed at build time.

#include <string_view>

namespace velmora::config {

struct SemanticVersion {
    unsigned major = 0, minor = 0, patch = 0;
    bool operator==(const SemanticVersion&) const = default;
};

inline constexpr std::string_view PRODUCT_NAME = "Velmora";
inline constexpr std::string_view VERSION_TEXT = "1.0.0";
inline constexpr std::string_view IDENTIFIER = "tech.velmora.desktop";
inline constexpr std::string_view PACKAGE_NAME = "vlm-desktop";
inline constexpr std::string_view PACKAGE_DESCRIPTION = "Velmora desktop app";

// Parses "major.minor.patch" (no pre-release or build part, no leading zeros).
// Constant-evaluable, so the build fails if VERSION_TEXT is not a semantic version.
constexpr bool parse_semver(std::string_view text, SemanticVersion& out) {
    unsigned parts[3] = {};
    std::size_t i = 0;
    for (int p = 0; p < 3; ++p) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
        // A lone zero passes, as in "0.1.0"; a zero followed by another digit, as in "01.0.0",
        // does not.
        if (text[i] == '0' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9')
            return false;
        unsigned v = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Checked before multiplying: the largest value let through, 100000000, grows to at
            // most 1000000009, which fits a 32-bit unsigned. A further digit is then refused.
            if (v > 100000000u) return false;
            v = v * 10 + static_cast<unsigned>(text[i++] - '0');
        }
        parts[p] = v;
        if (p < 2) {
            if (i >= text.size() || text[i] != '.') return false;
            ++i;
        }
    }
    if (i != text.size()) return false;
    out = {parts[0], parts[1], parts[2]};
    return true;
}

constexpr SemanticVersion version() {
    SemanticVersion v;
    // The result can be ignored because the assertion below proves that this text parses.
    parse_semver(VERSION_TEXT, v);
    return v;
}
static_assert(
    [] {
        SemanticVersion v;
        return parse_semver(VERSION_TEXT, v);
    }(),
    "VERSION_TEXT must be a semantic version");

} // namespace velmora::config
