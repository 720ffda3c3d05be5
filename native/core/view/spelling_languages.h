#pragma once
// The languages spell-checking uses: the user's, as the locale names them (LANGUAGE, then
// LC_ALL, LC_MESSAGES and LANG, in the list the toolkit reads from them), where a dictionary of
// them is installed; else US English.

#include <string>
#include <string_view>
#include <vector>

namespace velmora::view {

// The locale names as spelling dictionaries name them ("en_US", "de"), in order, each once:
// the codeset and modifier dropped ("en_US.UTF-8@euro" is "en_US"), and the C and POSIX
// locales, which name no language, left out.
std::vector<std::string> spelling_languages(const std::vector<std::string_view>& locale_names);

// The language the program's own texts are in: spelling falls back to it.
inline constexpr std::string_view FALLBACK_SPELLING_LANGUAGE = "en_US";

// What spelling is checked in once the toolkit has said which of the wanted languages have an
// installed dictionary (`loaded`): those; with none (an en_GB locale with only the US
// dictionary installed, or the C locale), US English.
std::vector<std::string> spelling_in_use(std::vector<std::string> loaded);

} // namespace velmora::view
