#pragma once
// JSON texts from pages: a script string may hold a lone UTF-16 surrogate (a name cut inside an
// emoji by String.slice), which JSON.stringify writes as a "\ud83d" escape that no UTF-8 reader
// can take. Such escapes become U+FFFD, as the page's text would show, so that the rest of the
// call still counts.

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// `json` with every "\uD800"-"\uDFFF" escape that is not one half of a high-low pair replaced by
// "\uFFFD"; nothing when it has none (the common case costs one scan and no copy). Only escapes
// are looked at: backslashes appear in JSON nowhere but in strings.
std::optional<std::string> replace_lone_surrogates(std::string_view json);

} // namespace velmora
