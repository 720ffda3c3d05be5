#pragma once
// settings.json: the persisted settings record.

#include <filesystem>

namespace velmora {

struct Settings {
    bool scanner = false;
    bool operator==(const Settings&) const = default;
};

// Never fails: a missing, unreadable or invalid file gives the default record.
Settings load_settings(const std::filesystem::path& data_dir);
// Failures are swallowed: the live value stays what the caller set.
void save_settings(const std::filesystem::path& data_dir, const Settings& settings);

} // namespace velmora
