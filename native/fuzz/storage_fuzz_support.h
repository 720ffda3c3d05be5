#pragma once
// Shared by the storage fuzz targets: one data directory for the whole run, and a check that
// aborts (so that both libFuzzer and the corpus replay report it).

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

inline void write_file(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    check(out.good(), "writing the input file");
}

} // namespace velmora::fuzz
