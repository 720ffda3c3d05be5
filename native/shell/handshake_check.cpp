/*
 * Opens a TLS connection through GIO and sorts its end into an outcome. One heap-allocated Check
 * travels as the data pointer through the whole operation: on_event hooks the TLS connection,
 * on_accept_certificate records a refusal in the Check, and on_connected reads that record,
 * reports and deletes the Check. That deletion ends the Check's life, so nothing may use the
 * pointer afterwards.
 */
#include "handshake_check.h"

#include <utility>

namespace velmora::shell {
namespace {

// The time the web view allows a connection it opens ahead of a request.
constexpr guint TIMEOUT_SECONDS = 10;

struct Check {
    GSocketClient* client;
    GCancellable* cancellable;
    std::function<void(const HandshakeOutcome&)> done;
    GTlsCertificate* refused = nullptr; // the certificate the handshake refused
    GTlsCertificateFlags problems{};    // and why

    ~Check() {
        if (refused) g_object_unref(refused);
        if (cancellable) g_object_unref(cancellable);
        g_object_unref(client);
    }
};

std::string iso_date(GTlsCertificate* certificate, const char* property) {
    GDateTime* time = nullptr;
    // The getter hands over a reference of our own, released below; without a date the pointer
    // stays null.
    g_object_get(certificate, property, &time, nullptr);
    if (!time) return {};
    gchar* text = g_date_time_format_iso8601(time);
    std::string out = text ? text : "";
    g_free(text);
    g_date_time_unref(time);
    return out;
}

// Emitted only for a certificate that failed validation: it is refused, and kept for its dates
// and the reasons.
gboolean on_accept_certificate(GTlsConnection*, GTlsCertificate* certificate,
                               GTlsCertificateFlags problems, gpointer data) noexcept {
    auto* check = static_cast<Check*>(data);
    // Only the first refusal is kept, so the certificate and its problems belong together. The
    // reference keeps the certificate alive after the failed connection is gone.
    if (certificate && !check->refused) {
        check->refused = G_TLS_CERTIFICATE(g_object_ref(certificate));
        check->problems = problems;
    }
    return FALSE;
}

void on_event(GSocketClient*, GSocketClientEvent event, GSocketConnectable*, GIOStream* connection,
              gpointer data) noexcept {
    // This stage comes just before the handshake starts, so the handler is in place when the
    // certificate is judged.
    if (event == G_SOCKET_CLIENT_TLS_HANDSHAKING && G_IS_TLS_CONNECTION(connection))
        g_signal_connect(connection, "accept-certificate", G_CALLBACK(on_accept_certificate), data);
}

void on_connected(GObject* source, GAsyncResult* result, gpointer data) noexcept {
    auto* check = static_cast<Check*>(data);
    GError* error = nullptr;
    GSocketConnection* connection =
        g_socket_client_connect_to_uri_finish(G_SOCKET_CLIENT(source), result, &error);
    HandshakeOutcome outcome;
    if (connection) {
        outcome.kind = HandshakeOutcome::Kind::trusted;
        // A completed handshake is all that was wanted: dropping the last reference closes the
        // connection.
        g_object_unref(connection);
    } else if (check->refused && g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE)) {
        // Needs both the recorded certificate and the matching error; a time-out or any other
        // failure keeps the default, unreachable.
        outcome.kind = HandshakeOutcome::Kind::untrusted;
        outcome.dates = certificate_dates(check->refused);
        outcome.problems = check->problems;
    }
    if (error) g_error_free(error);
    // Asks the cancellable, not the error: it may be cancelled after the connection succeeded but
    // before this callback runs.
    if (!g_cancellable_is_cancelled(check->cancellable)) check->done(outcome);
    delete check;
}

} // namespace

CertificateDates certificate_dates(GTlsCertificate* certificate) {
    if (!certificate) return {};
    return {iso_date(certificate, "not-valid-before"), iso_date(certificate, "not-valid-after")};
}

void check_handshake(const std::string& url, GCancellable* cancellable,
                     std::function<void(const HandshakeOutcome&)> done) {
    auto* check =
        new Check{g_socket_client_new(), G_CANCELLABLE(g_object_ref(cancellable)), std::move(done)};
    g_socket_client_set_tls(check->client, TRUE);
    g_socket_client_set_timeout(check->client, TIMEOUT_SECONDS);
    // The handshake's connection exists only inside the connect operation; its event shows it.
    g_signal_connect(check->client, "event", G_CALLBACK(on_event), check);
    g_socket_client_connect_to_uri_async(check->client, url.c_str(), 443, check->cancellable,
                                         on_connected, check);
}

} // namespace velmora::shell
