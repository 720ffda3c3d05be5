#pragma once
// The languages spell-checking uses: the user's, as the locale names them (LANGUAGE, then
// LC_ALL, LC_MESSAGES and LANG, in the list the toolkit reads from them).

#include <string>
#include <string_view>
#include <vector>

namespace velmora::view {

// The locale names as spelling dictionaries name them ("en_US", "de"), in order, each once:
// the codeset and modifier dropped ("en_US.UTF-8@euro" is "en_US"), and the C and POSIX
// locales, which name no language, left out.
std::vector<std::string> spelling_languages(const std::vector<std::string_view>& locale_names);

} // namespace velmora::view
