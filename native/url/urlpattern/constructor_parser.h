#pragma once
// The constructor-string parser: splits a whole-URL pattern such as
// "https://*.example.com:8080/path/:id?q=*#top" into the pattern strings of its components.

#include "base/result.h"
#include "urlpattern/url_pattern.h"

#include <string_view>

namespace velmora::urlpattern {

Result<Init> parse_constructor_string(std::string_view input);

// Whether the compiled protocol pattern matches one of the special schemes.
class Component;
Result<bool> matches_special_scheme(const Component& protocol);

} // namespace velmora::urlpattern
