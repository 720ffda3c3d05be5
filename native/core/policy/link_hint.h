#pragma once
// What the window's lower edge says of the link under the pointer, as browsers show it: the
// link's address, and where it goes when that is not this window. Where a link goes is the
// navigation policy's decision (navigation.h); this only puts it in words.

#include <string>
#include <string_view>

namespace velmora::policy {

// The address as the link gives it, after "Opens in your browser: " for an http(s) address the
// window hands to the browser, or "Opens in another program: " for one handed to the desktop's
// handler of its scheme (mailto:, tel:). Empty for no link.
std::string link_hint(std::string_view url);

} // namespace velmora::policy
