/*
 * Bounds the message by its length, since a string_view need not end in NUL.
 */
#include "debug_log.h"

#include <glib.h>

namespace velmora::shell {

void debug(std::string_view message) {
    g_log(LOG_DOMAIN, G_LOG_LEVEL_DEBUG, "%.*s", static_cast<int>(message.size()), message.data());
}

} // namespace velmora::shell
