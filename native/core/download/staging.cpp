#include "download/staging.h"

#include "download/file_name.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>

namespace velmora::download {
namespace {

std::unexpected<std::string> os_error(std::string_view what, const std::filesystem::path& path,
                                      int error) {
    return fail(std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

} // namespace

Result<std::filesystem::path> make_staging_folder(const std::filesystem::path& beside) {
    std::string path = (beside / ".velmora-XXXXXX").string();
    if (!::mkdtemp(path.data())) return os_error("cannot create a folder in", beside, errno);
    return std::filesystem::path(path);
}

Result<std::filesystem::path> place_download(const std::filesystem::path& staged,
                                             const std::filesystem::path& wanted, bool replace) {
    std::filesystem::path target = wanted;
    if (replace) {
        if (::rename(staged.c_str(), target.c_str()) != 0)
            return os_error("cannot save", target, errno);
    } else {
        const std::string safe_name = wanted.filename().string();
        for (unsigned number = 1;; ++number) {
            if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
                0)
                break;
            if (errno != EEXIST) return os_error("cannot save", target, errno);
            // Taken since the name was chosen: the next free one, as it was chosen.
            auto next = unused_path_in(wanted.parent_path(), safe_name);
            if (!next) return fail(next.error());
            target = std::move(*next);
            if (number > 16) return os_error("cannot save", target, EEXIST);
        }
    }
    discard_staging(staged.parent_path());
    return target;
}

void discard_staging(const std::filesystem::path& folder) {
    // The engine removes its own part of a cancelled download while this runs, and remove_all
    // gives up on an entry that vanished under it, leaving the folder: emptying is tried again
    // then. What cannot be removed at all stays in a hidden folder of its own.
    for (int tries = 0; tries < 4; ++tries) {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        if (error != std::errc::no_such_file_or_directory) return;
    }
}

} // namespace velmora::download
