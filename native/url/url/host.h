#pragma once
// The host parts of the URL parser that the parser itself needs beyond url.h: IPv4 and IPv6
// address parsing and the "ends in a number" check.

#include "url/url.h"

namespace velmora::url {

// The IPv4 parser (all number forms: decimal, octal, hex, 1 to 4 parts).
Result<std::uint32_t> parse_ipv4(std::string_view input);
// The IPv6 parser (input without the brackets).
Result<Ipv6> parse_ipv6(std::string_view input);
// Whether an ASCII domain's last label is a number, so the host must be an IPv4 address.
bool ends_in_a_number(std::string_view domain);

} // namespace velmora::url
