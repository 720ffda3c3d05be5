#pragma once
// What the window shows when the load of its top-level document fails: an address the window
// keeps out goes to the default handler and nothing is shown; a store address gets the program's
// own error page (error.html at the local origin), which offers to try that address again.

#include "policy/navigation.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora::policy {

// Why a certificate was refused, one bit each; the values are those of GIO's
// GTlsCertificateFlags, so the shell hands them over as they come.
enum CertificateProblem : unsigned {
    unknown_issuer = 1 << 0, // no authority the computer trusts signed it
    other_name = 1 << 1,     // it was made for another host name
    not_yet_valid = 1 << 2,
    expired = 1 << 3,
    revoked = 1 << 4,
    insecure = 1 << 5, // an algorithm that is no longer safe
    unverifiable = 1 << 6,
};

struct LoadFailure {
    enum class Reason {
        network,     // no connection, no such host, time-out, network down
        certificate, // the TLS certificate is not trusted
        status,      // an HTTP error answer without a body
    };
    std::string_view url = {};
    Reason reason = Reason::network;
    int status = 0;                    // Reason::status
    std::string_view valid_from = {};  // Reason::certificate: ISO 8601, may be empty
    std::string_view valid_until = {}; // likewise
    // The load was the top-level document's form submission (a POST): the error page brings
    // the form back with what was typed in it, never the address alone, which would lose it.
    bool form = false;
    unsigned problems = 0; // Reason::certificate: CertificateProblem bits
    // Reason::network: whether the computer has a network at all (a route out of it). Without
    // one the page says so; with one, the store is what does not answer.
    bool network_available = true;
};

// hand_off for an address navigation_decision keeps out of the window (the window stays on the
// page it was on), show_error with the error page for a store address, cancel (show nothing) for
// anything else. The error page is told in its query: `reason` is "offline" (no network on this
// computer), "no-answer" (the store does not answer), "certificate" (with `problem`, the
// refusal's reasons by name, comma-separated, and the dates) or "status" (with `status`).
Decision load_failure_decision(const LoadFailure& failure);

// The address whose failure the error page at `url` shows, when `url` is that page and loading
// that address again loses nothing: none for a form's error page, whose address alone would be
// loaded without the form's data.
std::optional<std::string> failed_address(std::string_view url);

} // namespace velmora::policy
