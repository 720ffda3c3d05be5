#pragma once

#include <webkit2/webkit2.h>

namespace velmora::shell {

// Spell-checking in the page's editable fields, in the languages of the user's locale that have
// an installed dictionary, else in US English, with suggestions in the context menu. Loading the
// dictionaries takes about 6 MB and 30 ms of the UI process, which a start and a clerk who only
// scans or looks never need: they are loaded at the first key or click that reaches the page,
// before the page has it, so that the first word typed and the first context menu are checked.
void check_spelling_from_first_input(WebKitWebView* view);

// Loads the dictionaries now unless done already: before an editing command (Paste) from the
// menu, which reaches the page without a key or click on it.
void ensure_spelling(WebKitWebView* view);

} // namespace velmora::shell
