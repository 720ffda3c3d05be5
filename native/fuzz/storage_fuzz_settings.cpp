// settings.json as read at startup: any bytes give a record, and that record survives a save.

#include "storage/settings.h"
#include "storage_fuzz_support.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    const auto& dir = fuzz::data_dir();
    fuzz::write_file(dir / "settings.json", {reinterpret_cast<const char*>(data), size});
    const Settings loaded = load_settings(dir);
    save_settings(dir, loaded);
    fuzz::check(load_settings(dir) == loaded, "a saved record loads back");
    return 0;
}
