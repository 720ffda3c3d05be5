#pragma once
// The web-platform-tests data files as a JSON reader takes them.

#include <string>
#include <string_view>

namespace velmora::support {

// The data holds JavaScript strings with lone surrogates ("\uD83D" alone), which a URL or a URL
// pattern receives as U+FFFD (the conversion to a scalar value string). JSON readers refuse
// them, so each lone one becomes "\uFFFD"; a pair and every other escape stay as they are.
std::string replace_lone_surrogates(std::string_view json);

} // namespace velmora::support
