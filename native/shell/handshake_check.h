#pragma once
// A TLS handshake of the program's own with the server of an https address: whether the server
// can be reached and whether its certificate is trusted by the system's certificate authorities,
// which the web view trusts too. Nothing is sent over the connection.

#include <gio/gio.h>

#include <functional>
#include <string>

namespace velmora::shell {

// A certificate's validity, ISO 8601; empty where the certificate does not say.
struct CertificateDates {
    std::string valid_from;
    std::string valid_until;
};

CertificateDates certificate_dates(GTlsCertificate* certificate);

struct HandshakeOutcome {
    enum class Kind {
        trusted,     // the handshake completed
        untrusted,   // the server's certificate was refused; `dates` are its own
        unreachable, // no connection (refused, no such host, time-out) or another TLS failure
    };
    Kind kind = Kind::unreachable;
    CertificateDates dates;
    GTlsCertificateFlags problems{}; // untrusted: why it was refused
};

// Starts the handshake with the host and port of `url` (443 when it names none); `done` is
// called once from the main loop with what it found, and never once `cancellable` is cancelled.
void check_handshake(const std::string& url, GCancellable* cancellable,
                     std::function<void(const HandshakeOutcome&)> done);

} // namespace velmora::shell
