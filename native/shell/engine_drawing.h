#pragma once

namespace velmora::shell {

// Whether the machine has a GPU that GL can draw with: a DRM render node. Without one, GL is
// Mesa's software rasteriser, and the engine draws pages itself (main_window.cpp).
bool has_render_node();

// Where the engine is to draw pages itself, it never shows frames through its DMA-BUF renderer;
// told so before its web context exists, it does not set that renderer up (Mesa's software GL
// loaded and its buffer formats probed, 40-60 ms of the start on the UI thread). Called first
// thing, before any thread runs, since the environment may be grown only then; a setting of
// the user's own is left as it is.
void announce_drawing_itself();

// Takes the announcement back once the web view exists, so that the web process and the
// programs started from the window get the environment as it was.
void withdraw_drawing_itself();

} // namespace velmora::shell
