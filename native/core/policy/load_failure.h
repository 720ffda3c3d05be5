#pragma once
// What the window shows when the load of its top-level document fails: an address the window
// keeps out goes to the default handler and nothing is shown; a store address gets the program's
// own error page (error.html at the local origin), which offers to try that address again.

#include "policy/navigation.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora::policy {

struct LoadFailure {
    enum class Reason {
        network,     // no connection, no such host, time-out, network down
        certificate, // the TLS certificate is not trusted
        status,      // an HTTP error answer without a body
    };
    std::string_view url;
    Reason reason = Reason::network;
    int status = 0;               // Reason::status
    std::string_view valid_from;  // Reason::certificate: ISO 8601, may be empty
    std::string_view valid_until; // likewise
    // The load was the top-level document's form submission (a POST): the error page brings
    // the form back with what was typed in it, never the address alone, which would lose it.
    bool form = false;
};

// hand_off for an address navigation_decision keeps out of the window (the window stays on the
// page it was on), show_error with the error page for a store address, cancel (show nothing) for
// anything else.
Decision load_failure_decision(const LoadFailure& failure);

// The address whose failure the error page at `url` shows, when `url` is that page and loading
// that address again loses nothing: none for a form's error page, whose address alone would be
// loaded without the form's data.
std::optional<std::string> failed_address(std::string_view url);

} // namespace velmora::policy
