#pragma once
// The names under which downloads are saved: a safe base name made of what the server or the
// page suggested, and a name in the download folder that no existing file has.

#include "base/result.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

// The longest name the rules give, in bytes: below the 255 bytes a file name may have, with
// room for a number such as " (9999)".
inline constexpr std::size_t MAX_FILE_NAME_BYTES = 240;

// A base name that can be saved under as it is: only what follows the last "/" or "\", with
// every control character removed and every ill-formed UTF-8 sequence replaced by U+FFFD,
// blanks at either end and dots at the start dropped, cut to MAX_FILE_NAME_BYTES on a code
// point boundary (keeping the extension when it is short). What is left of "", ".", ".." or
// "a/" is empty and becomes "download".
std::string safe_file_name(std::string_view suggested);

// The name a printed page is proposed under: its title with each "/" and "\" made a "-" (a
// title is no path), as a safe name, with ".pdf"; "page.pdf" for a page without a title.
std::string printed_page_name(std::string_view title);

// The `number`th alternative of a safe name: "invoice-1042 (1).pdf" for 1; the name itself for
// 0. The number goes before the extension (".pdf", or ".tar.gz" and the like).
std::string numbered_file_name(std::string_view safe_name, unsigned number);

// The first of `safe_name`, "... (1)", "... (2)", ... that `taken` says no file has, or an
// error once 9999 are taken.
Result<std::string> unused_file_name(std::string_view safe_name,
                                     const std::function<bool(const std::string&)>& taken);

// The path in `folder` under the first unused alternative of `safe_name`. A name counts as
// taken when anything is there, a dangling symbolic link included.
Result<std::filesystem::path> unused_path_in(const std::filesystem::path& folder,
                                             std::string_view safe_name);

} // namespace velmora
