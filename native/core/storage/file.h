#pragma once
// Whole-file reads and durable whole-file replacement for the storage files.

#include "base/result.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

// The whole content of `path`. The string's capacity holds at least `spare` bytes beyond the
// content, so a parser that wants padding can read it in place.
Result<std::string> read_file(const std::filesystem::path& path, std::size_t spare = 0);

// Replaces `target` with `bytes` through its sibling with the extension "tmp": writes that
// file, forces it to the disk, renames it over `target`, then forces the directory entry to
// the disk, so that after a crash `target` holds either its old or its new content in full.
// A failed write leaves `target` untouched and skips the rename. The content is `pieces`
// written one after the other, so that a caller need not join them first.
Status replace_file(const std::filesystem::path& target, std::span<const std::string_view> pieces);
inline Status replace_file(const std::filesystem::path& target, std::string_view bytes) {
    return replace_file(target, std::span(&bytes, 1));
}

} // namespace velmora
