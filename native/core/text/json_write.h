#pragma once
// The compact JSON writer of the two storage formats: callers write the punctuation, this
// writes the values. Strings are escaped as RFC 8259 requires and no further: '"', '\' and
// U+0000-U+001F (as \b \f \n \r \t where those exist, else \u00xx); all else, non-ASCII
// included, is written as it stands.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

void append_json_string(std::string& out, std::string_view utf8);
void append_json_int(std::string& out, std::int64_t value);

} // namespace velmora
