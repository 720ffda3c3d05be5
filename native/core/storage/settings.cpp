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

} // namespace

Settings load_settings(const std::filesystem::path& data_dir) {
    const auto text = read_file(data_dir / "settings.json", simdjson::SIMDJSON_PADDING);
    if (!text) return {};
    return parse_settings(*text).value_or(Settings{});
}

Status save_settings(const std::filesystem::path& data_dir, const Settings& settings) {
    // The next start sees the last value that reached the file.
    return replace_file(data_dir / "settings.json",
                        settings.scanner ? R"({"scanner":true})" : R"({"scanner":false})");
}

} // namespace velmora
