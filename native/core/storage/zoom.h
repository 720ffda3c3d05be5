#pragma once
// zoom.json: the zoom level of the store's pages, kept across restarts. A file of its own, so
// that settings.json keeps its format.

#include "base/result.h"

#include <filesystem>

namespace velmora {

// Never fails: a missing, unreadable or invalid file, or a level outside the zoom steps, gives
// 100 %.
double load_zoom(const std::filesystem::path& data_dir);

// Replaces zoom.json with {"level":<level>} through zoom.tmp.
Status save_zoom(const std::filesystem::path& data_dir, double level);

} // namespace velmora
