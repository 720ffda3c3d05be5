#pragma once
// Canonicalisation of URL components for patterns: each function runs a piece of component text
// through the URL parser (with the state override for that component) and returns it as a URL
// record would hold it, or fails when the URL parser does.

#include "base/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora::urlpattern {

Result<std::string> canonicalize_protocol(std::string_view value);
Result<std::string> canonicalize_username(std::string_view value);
Result<std::string> canonicalize_password(std::string_view value);
Result<std::string> canonicalize_hostname(std::string_view value);
Result<std::string> canonicalize_ipv6_hostname(std::string_view value);
Result<std::string> canonicalize_port(std::string_view value,
                                      std::optional<std::string_view> protocol = std::nullopt);
Result<std::string> canonicalize_pathname(std::string_view value);
Result<std::string> canonicalize_opaque_pathname(std::string_view value);
Result<std::string> canonicalize_search(std::string_view value);
Result<std::string> canonicalize_hash(std::string_view value);

} // namespace velmora::urlpattern
