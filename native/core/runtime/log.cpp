/*
 * Writes a failed status to the platform's debug log; success writes nothing.
 */
#include "runtime/log.h"

#include <string>

namespace velmora {

void log_failure(Platform& platform, std::string_view what, const Status& status) {
    if (status) return;
    platform.debug(std::string(what) + ": " + status.error());
}

} // namespace velmora
