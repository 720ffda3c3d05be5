#pragma once
// The local origin: the shell's own scheme, served from the embedded asset table.

#include <webkit2/webkit2.h>

namespace velmora::shell {

// Registers the scheme on the context, secure (so the local pages are a secure context) and
// display-isolated (so remote pages can neither load nor navigate to it).
void register_local_scheme(WebKitWebContext* context);

} // namespace velmora::shell
