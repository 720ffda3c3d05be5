#pragma once
// Failures the program goes on without still leave a trace: the debug log (Platform::debug).

#include "base/result.h"
#include "runtime/platform.h"

#include <string_view>

namespace velmora {

// When `status` failed: "<what>: <its error>" in the debug log. `what` names what was tried.
void log_failure(Platform& platform, std::string_view what, const Status& status);

} // namespace velmora
