#pragma once
// The addresses the native side builds from constants. Each is parsed once, at its first use;
// a constant that does not parse is a defect of the build and ends the program.

#include "url/url.h"

namespace velmora::config {

// SITE parsed as a URL; ends the program with "site url: " and the parser's description.
const url::Url& site_url();
// "index.html?offline" resolved against the local origin's root; ends the program with
// "local url: " and the parser's description.
const url::Url& offline_url();

} // namespace velmora::config
