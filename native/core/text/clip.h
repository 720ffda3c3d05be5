#pragma once
// Clipping: the text rule shared by the saved catalog and notifications.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// Removes every control character (U+0000-U+001F and U+007F-U+009F), then keeps the first
// `max_code_points` code points of what remains. An ill-formed UTF-8 sequence counts as one
// code point and comes out as U+FFFD, so the result is always well-formed UTF-8.
std::string clip(std::string_view utf8, std::size_t max_code_points);

} // namespace velmora
