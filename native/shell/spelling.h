#pragma once

#include <webkit2/webkit2.h>

namespace velmora::shell {

// Spell-checking in the page's editable fields, in the languages of the user's locale that have
// an installed dictionary, else in US English, with suggestions in the context menu. Loading the
// dictionaries takes about 6 MB and 30 ms of the UI process, which a start, and a clerk who only
// scans or searches (fields that are not checked), never need: they are loaded once a field that
// is checked has the focus, or before the page's context menu opens.
void check_spelling_when_needed(WebKitWebView* view);

} // namespace velmora::shell
