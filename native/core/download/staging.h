#pragma once
// Where a download is written until it is complete. The engine writes its file and its own
// temporary "<name>.wkdownload" beside it (and, finding one there, renames that to
// "<name>.wkdownload~", overwriting whatever had that name), and a destination it may overwrite
// is emptied at once. So a download goes into a folder of its own, made fresh beside where the
// file belongs, under a short name of the program's; only once it is complete is it renamed to
// its place. No file the user has is renamed, emptied, overwritten or removed before then, and
// a failed or cancelled download leaves nothing but what the folder held, which goes with it.

#include "base/result.h"

#include <filesystem>
#include <string_view>

namespace velmora::download {

// The name of the file in its staging folder: short, so that the engine's ending fits whatever
// the download's own name.
inline constexpr std::string_view STAGED_NAME = "download";

// A new folder in `beside` (".velmora-" and random letters, 0700), made exclusively: no file or
// folder that was there is ever used.
Result<std::filesystem::path> make_staging_folder(const std::filesystem::path& beside);

// Moves the complete file `staged` to `wanted` and removes its staging folder. With `replace`
// (the user answered the chooser's question about a file that is there) it replaces that file
// in one rename; otherwise it never replaces anything: when something appeared at `wanted`
// meanwhile, the file goes to the first unused alternative of its name ("x (1).pdf"). Gives the
// path the file went to.
Result<std::filesystem::path> place_download(const std::filesystem::path& staged,
                                             const std::filesystem::path& wanted, bool replace);

// Removes a staging folder and what is in it (a failed or cancelled download's part).
void discard_staging(const std::filesystem::path& folder);

} // namespace velmora::download
