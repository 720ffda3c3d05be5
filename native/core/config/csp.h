#pragma once
// The content security policy of the local pages.

#include <string>
#include <string_view>

namespace velmora::config {

// The policy text: five directives, "; "-separated.
std::string content_security_policy();
// The policy as sent with an HTML page: the script hash sources added to script-src.
std::string served_content_security_policy();

} // namespace velmora::config
