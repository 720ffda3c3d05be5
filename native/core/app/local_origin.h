#pragma once
// What the shell answers at the local origin: the embedded page assets, with the local pages'
// content security policy on HTML answers.

#include "base/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct LocalResponse {
    std::string bytes;
    std::string media_type;                             // with its charset
    std::optional<std::string> content_security_policy; // HTML answers only
};

// The asset for a request path (without query and fragment): the leading "/" and one trailing
// "/" removed, percent-escapes decoded, "" read as "index.html"; then that name, the name with
// ".html", the name with "/index.html", and finally "index.html" are looked up in that order.
std::optional<LocalResponse> serve_local_path(std::string_view path);

// The same for a whole request address. Only the local origin itself is answered: scheme and
// host exactly as the shell writes them, no user, password or port.
Result<LocalResponse> serve_local_uri(std::string_view uri);

} // namespace velmora
