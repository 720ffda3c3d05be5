#include "download/file_name.h"

#include "text/clip.h"

#include <algorithm>
#include <limits>

namespace velmora {
namespace {

constexpr unsigned MAX_NUMBER = 9999;
// An extension longer than this is not kept whole when a long name is cut.
constexpr std::size_t MAX_KEPT_EXTENSION_BYTES = 16;

// Where the extension starts: the last dot that is not the first character, or the dot
// before "tar" for the compound extensions of tar archives. npos when there is none.
std::size_t extension_start(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::string_view::npos;
    const std::string_view stem = name.substr(0, dot);
    if (stem.size() > 4 && stem.ends_with(".tar")) return dot - 4;
    return dot;
}

bool is_continuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// At most `bytes` bytes of `text`, not splitting a code point.
std::string_view cut(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    while (bytes > 0 && is_continuation(text[bytes]))
        --bytes;
    return text.substr(0, bytes);
}

} // namespace

std::string safe_file_name(std::string_view suggested) {
    std::string name = clip(suggested, std::numeric_limits<std::size_t>::max());
    if (const std::size_t slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t first = name.find_first_not_of(" .");
    if (first == std::string::npos) return "download";
    name.erase(0, first);
    name.erase(name.find_last_not_of(' ') + 1);

    if (name.size() > MAX_FILE_NAME_BYTES) {
        std::size_t ext = extension_start(name);
        if (ext == std::string::npos || name.size() - ext > MAX_KEPT_EXTENSION_BYTES)
            ext = name.size();
        const std::string extension = name.substr(ext);
        name = std::string(cut(name.substr(0, ext), MAX_FILE_NAME_BYTES - extension.size())) +
               extension;
    }
    return name;
}

std::string printed_page_name(std::string_view title) {
    std::string stem(title);
    std::ranges::replace_if(
        stem, [](char c) { return c == '/' || c == '\\'; }, '-');
    // Blanks, dots and control characters alone name nothing.
    const bool named =
        std::ranges::any_of(stem, [](unsigned char c) { return c > ' ' && c != '.' && c != 0x7F; });
    return safe_file_name((named ? stem : std::string("page")) + ".pdf");
}

std::string numbered_file_name(std::string_view safe_name, unsigned number) {
    if (number == 0) return std::string(safe_name);
    const std::size_t ext = std::min(extension_start(safe_name), safe_name.size());
    return std::string(safe_name.substr(0, ext)) + " (" + std::to_string(number) + ")" +
           std::string(safe_name.substr(ext));
}

Result<std::string> unused_file_name(std::string_view safe_name,
                                     const std::function<bool(const std::string&)>& taken) {
    for (unsigned number = 0; number <= MAX_NUMBER; ++number) {
        std::string name = numbered_file_name(safe_name, number);
        if (!taken(name)) return name;
    }
    return fail("every name from \"" + std::string(safe_name) + "\" to \"" +
                numbered_file_name(safe_name, MAX_NUMBER) + "\" is taken");
}

Result<std::filesystem::path> unused_path_in(const std::filesystem::path& folder,
                                             std::string_view safe_name) {
    auto name = unused_file_name(safe_name, [&](const std::string& candidate) {
        std::error_code error;
        // Anything there counts, a dangling link too; so does a name that cannot be looked at.
        return std::filesystem::symlink_status(folder / candidate, error).type() !=
               std::filesystem::file_type::not_found;
    });
    if (!name) return fail(name.error());
    return folder / *name;
}

} // namespace velmora
