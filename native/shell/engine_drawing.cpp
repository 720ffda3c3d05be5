/*
 * Sets a WebKit environment variable when no render node is found, and unsets it later only if the
 * flag says it was set here.
 */
#include "engine_drawing.h"

#include <glib.h>

namespace velmora::shell {
namespace {

constexpr const char* NO_DMABUF_RENDERER = "WEBKIT_DISABLE_DMABUF_RENDERER";
bool announced = false;

} // namespace

bool has_render_node() {
    GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
    if (!dir) return false;
    bool found = false;
    while (const char* name = g_dir_read_name(dir))
        if (g_str_has_prefix(name, "renderD")) found = true;
    g_dir_close(dir);
    return found;
}

void announce_drawing_itself() {
    // A value already present, even an empty one, leaves the flag false, so withdrawing keeps it.
    if (has_render_node() || g_getenv(NO_DMABUF_RENDERER)) return;
    announced = g_setenv(NO_DMABUF_RENDERER, "1", TRUE);
}

void withdraw_drawing_itself() {
    if (!announced) return;
    g_unsetenv(NO_DMABUF_RENDERER);
    announced = false;
}

} // namespace velmora::shell
