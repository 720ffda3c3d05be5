/*
 * Stores the zoom level as a one-member JSON object, with the same range check on reading and on
 * writing.
 */
#include "storage/zoom.h"

#include "storage/file.h"
#include "view/zoom_steps.h"

#include <simdjson.h>

#include <charconv>
#include <string>

namespace velmora {

double load_zoom(const std::filesystem::path& data_dir) {
    const auto text =
        read_file(data_dir / "zoom.json", SMALL_FILE_LIMIT, simdjson::SIMDJSON_PADDING);
    if (!text) return view::ACTUAL_SIZE;
    simdjson::dom::parser parser;
    simdjson::dom::object object;
    double level = 0;
    // Each test runs only if the one before it succeeded; a whole number such as {"level":1} also
    // reads, as 1.0.
    if (parser.parse(*text).get(object) || object["level"].get_double().get(level) ||
        !view::zoom_in_range(level))
        return view::ACTUAL_SIZE;
    return level;
}

Status save_zoom(const std::filesystem::path& data_dir, double level) {
    // Refused before the file is touched, so the stored level stays.
    if (!view::zoom_in_range(level)) return fail("the zoom level is outside the zoom steps");
    char number[32]; // the shortest text that reads back as the same double fits in 24
    // to_chars writes no terminating null, so `end` bounds the text.
    char* end = std::to_chars(number, number + sizeof number, level).ptr;
    return replace_file(data_dir / "zoom.json", R"({"level":)" + std::string(number, end) + "}");
}

} // namespace velmora
