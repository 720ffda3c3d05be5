#pragma once
// settings.json: the persisted settings record.

#include "base/result.h"

#include <filesystem>

namespace velmora {

struct Settings {
    bool scanner = false;
    bool operator==(const Settings&) const = default;
};

// Never fails: a missing, unreadable or invalid file gives the default record.
Settings load_settings(const std::filesystem::path& data_dir);
// Replaces settings.json; on failure the file keeps what it held and the error names why. The
// live value stays what the caller set either way.
Status save_settings(const std::filesystem::path& data_dir, const Settings& settings);

} // namespace velmora
