/*
 * Turns the profile's JSON text into a Developer. The parser reports problems as error results;
 * the readers above it end the program on them, so their callers always receive a complete
 * profile.
 */
#include "config/developer.h"

#include "base/fatal.h"
#include "config/asset_table.h"

#include <simdjson.h>

namespace velmora::config {

Result<Developer> parse_developer(std::string_view json) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (auto err = parser.parse(json.data(), json.size()).get(root)) {
        return fail(simdjson::error_message(err));
    }
    simdjson::dom::object object;
    if (root.get_object().get(object)) return fail("the profile is not a JSON object");

    Developer d;
    // Ties a JSON key to the member it fills and remembers whether it was met, which serves both
    // the duplicate check and the final check for missing keys.
    struct Field {
        std::string_view key;
        std::string* target;
        bool seen = false;
    } fields[] = {{"name", &d.name}, {"title", &d.title}, {"portfolio", &d.portfolio}};
    for (auto [key, value] : object) {
        for (auto& f : fields) {
            if (key != f.key) continue;
            if (f.seen) return fail("member \"" + std::string(key) + "\" occurs more than once");
            f.seen = true;
            // This view points into the parser's memory, which goes away on return, hence the copy
            // into a string.
            std::string_view text;
            if (value.get_string().get(text)) {
                return fail("member \"" + std::string(key) + "\" is not a string");
            }
            *f.target = std::string(text);
        }
    }
    for (const auto& f : fields) {
        if (!f.seen) return fail("member \"" + std::string(f.key) + "\" is missing");
    }
    return d;
}

Developer read_developer(std::string_view json) {
    auto d = parse_developer(json);
    if (!d) die("packages/ui/brand/developer: " + d.error());
    // Reached only with a value, which relies on die not returning.
    return std::move(*d);
}

Developer read_developer() {
    return read_developer(DEVELOPER_PROFILE);
}

} // namespace velmora::config
