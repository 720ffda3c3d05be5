#include "storage/settings.h"

#include "storage/file.h"

#include <simdjson.h>

#include <optional>

namespace velmora {
namespace {

// The record in `text`, or nothing when the text is not exactly one usable value. The parser
// admits only JSON whitespace around the value and checks UTF-8.
std::optional<Settings> parse_settings(const std::string& text) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text).get(root)) return std::nullopt;

    std::optional<bool> scanner;
    if (simdjson::dom::array array; !root.get_array().get(array)) {
        if (array.size() != 1) return std::nullopt;
        if (array.at(0).get_bool().get(scanner.emplace())) return std::nullopt;
    } else if (simdjson::dom::object object; !root.get_object().get(object)) {
        for (auto [key, value] : object) {
            if (key != "scanner") continue;
            if (scanner) return std::nullopt; // given twice
            if (value.get_bool().get(scanner.emplace())) return std::nullopt;
        }
    }
    if (!scanner) return std::nullopt;
    return Settings{.scanner = *scanner};
}

std::optional<Settings> read_settings(const std::filesystem::path& file) {
    const auto text = read_file(file, SMALL_FILE_LIMIT, simdjson::SIMDJSON_PADDING);
    if (!text) return std::nullopt;
    return parse_settings(*text);
}

} // namespace

Settings load_settings(const std::filesystem::path& data_dir) {
    return read_settings(data_dir / "settings.json").value_or(Settings{});
}

Status save_settings(const std::filesystem::path& data_dir, const Settings& settings) {
    // A file there that reads as no record is kept aside rather than lost.
    const std::filesystem::path file = data_dir / "settings.json";
    if (!read_settings(file))
        if (auto kept = set_aside_damaged(file); !kept) return kept;
    // The next start sees the last value that reached the file.
    return replace_file(file, settings.scanner ? R"({"scanner":true})" : R"({"scanner":false})");
}

} // namespace velmora
