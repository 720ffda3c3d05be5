#pragma once
// The data directory: the program's folder in the user's data folder, which holds every file
// the program keeps and the web view's storage.

#include "base/result.h"

#include <filesystem>

namespace velmora {

// The data directory under `user_data_dir`, created when missing and made 0700 whatever the
// umask (or the mode an older version left), so its files are the user's alone; a folder that
// cannot be changed is used as it is. Anything but a directory in its place is an error.
Result<std::filesystem::path> make_data_dir(const std::filesystem::path& user_data_dir);

} // namespace velmora
