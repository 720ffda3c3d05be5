/*
 * Turns locale names into dictionary names without repeats, and supplies the fallback language
 * when no dictionary was loaded.
 */
#include "view/spelling_languages.h"

#include <algorithm>

namespace velmora::view {

std::vector<std::string> spelling_languages(const std::vector<std::string_view>& locale_names) {
    std::vector<std::string> languages;
    for (std::string_view name : locale_names) {
        // With neither mark in the name, find_first_of gives npos and substr keeps all of it.
        name = name.substr(0, name.find_first_of(".@"));
        if (name.empty() || name == "C" || name == "POSIX") continue;
        if (std::ranges::find(languages, name) == languages.end()) languages.emplace_back(name);
    }
    return languages;
}

std::vector<std::string> spelling_in_use(std::vector<std::string> loaded) {
    if (loaded.empty()) loaded.emplace_back(FALLBACK_SPELLING_LANGUAGE);
    return loaded;
}

} // namespace velmora::view
