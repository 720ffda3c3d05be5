#pragma once
// UTF-8 decoding one code point at a time, as the Encoding Standard's decoder does it: an
// ill-formed sequence is taken as its maximal subpart (Unicode's U+FFFD substitution
// practice), and each such subpart stands for one U+FFFD.

#include <cstddef>
#include <string_view>

namespace velmora {

struct Utf8Step {
    char32_t code_point; // U+FFFD when ill-formed
    std::size_t length;  // bytes taken: the sequence, or its maximal ill-formed prefix
    bool ill_formed = false;
};

// The code point that starts at byte `i` of `text` (i < text.size()).
Utf8Step decode_utf8(std::string_view text, std::size_t i);

} // namespace velmora
