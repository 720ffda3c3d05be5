// saved.json as read and rewritten: the strict reader and the compact fast path must agree,
// and whatever is read rewrites to a file that reads back the same.

#include "storage/catalog.h"
#include "storage/catalog_format.h"
#include "storage_fuzz_support.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto& dir = fuzz::data_dir();
    fuzz::write_file(dir / "saved.json", text);

    const Saved saved = read_saved(dir);
    const std::string json = saved_json(saved);
    fuzz::check(read_saved_json(dir) == json, "read_saved_json agrees with read_saved");
    if (scan_compact(text))
        fuzz::check(json == text, "a compact text is exactly what the writer makes of it");
    fuzz::check(scan_compact(json).has_value(), "the writer's output is compact");

    // Saving nothing rewrites the catalog as read, by whichever path the file takes.
    fuzz::check(save_products(dir, {}, "").has_value(), "saving nothing succeeds");
    std::ifstream in(dir / "saved.json", std::ios::binary);
    const std::string rewritten(std::istreambuf_iterator<char>(in), {});
    fuzz::check(rewritten == json, "the rewrite is the compact form of what was read");
    fuzz::check(read_saved(dir) == saved, "the rewrite reads back the same");
    return 0;
}
