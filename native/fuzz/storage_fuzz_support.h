#pragma once
// Shared by the fuzz targets that write the data directory's files (storage, page calls): one
// data directory for the whole run, a check that aborts (so that both libFuzzer and the corpus
// replay report it), and what clipped texts must look like.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <unistd.h>

namespace velmora::fuzz {

inline void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

// Under the temporary directory (scripts/fuzz points TMPDIR into memory: every input is
// written and saved, and a disk's fsync would slow the run a hundredfold). libFuzzer may end
// without running exit handlers; the script removes what is left.
inline const std::filesystem::path& data_dir() {
    static const std::filesystem::path dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
        std::atexit([] { std::filesystem::remove_all(data_dir()); });
        return std::filesystem::path(pattern);
    }();
    return dir;
}

// A control character (U+0000-U+001F, U+007F-U+009F), which clipping removes.
inline bool has_control(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

inline std::size_t code_points(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

inline void write_file(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    check(out.good(), "writing the input file");
}

} // namespace velmora::fuzz
