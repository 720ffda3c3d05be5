/*
 * Runs check_handshake against real servers on loopback and compares the reported outcome with
 * what each server is known to answer. The listener and the test share one thread and the default
 * main context, so connections are accepted and the test's waits end only while iterate_until
 * turns that context. One certificate, made once for the suite, is used by the TLS servers and
 * also gives the dates the outcome must carry. The fixture owns the listener and closes it in
 * TearDown, which also runs after a failed assertion.
 */
#include "handshake_check.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>

namespace velmora::shell {
namespace {

namespace fs = std::filesystem;

// What answers on the loopback port the check connects to.
enum class Server {
    self_signed, // TLS with a certificate no authority vouches for
    plain,       // an HTTP server without TLS
    none,        // nothing listens: the connection is refused
};

// The service is held by one reference and is null once stopped, while the port outlives it, since
// url() needs the number even when nothing listens any more.
struct Listener {
    GSocketService* service = nullptr;
    guint16 port = 0;
};

// A TLS server's certificate made with the openssl command line once for all tests.
class HandshakeCheckTest : public testing::TestWithParam<Server> {
protected:
    static void SetUpTestSuite() {
        // The random suffix keeps test processes that run at the same time from writing each
        // other's key and certificate.
        dir_ = fs::temp_directory_path() /
               ("velmora-handshake-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
        const std::string command =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 3 "
            "-subj /CN=store.test -keyout '" +
            (dir_ / "key.pem").string() + "' -out '" + (dir_ / "cert.pem").string() +
            "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        GError* error = nullptr;
        certificate_ = g_tls_certificate_new_from_files((dir_ / "cert.pem").c_str(),
                                                        (dir_ / "key.pem").c_str(), &error);
        ASSERT_NE(certificate_, nullptr) << (error ? error->message : "");
    }
    static void TearDownTestSuite() {
        // Clearing a null pointer does nothing, so this also works when the setup ended before the
        // certificate was loaded.
        g_clear_object(&certificate_);
        std::error_code ec;
        // With an error code the removal reports failure instead of throwing out of the teardown.
        fs::remove_all(dir_, ec);
    }
    void TearDown() override { stop(listener_); }

    // A server on 127.0.0.1, on a port of its own, answering in this thread's main context.
    static Listener listen(Server kind) {
        Listener listener{g_socket_service_new(), 0};
        GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
        // Port 0 lets the system pick a free port; the number it picked is read back from `bound`.
        // If binding fails, `bound` stays null and the port stays 0, which the main test asserts
        // against.
        GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
        GSocketAddress* bound = nullptr;
        g_socket_listener_add_address(G_SOCKET_LISTENER(listener.service), address,
                                      G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr, &bound,
                                      nullptr);
        if (bound) {
            listener.port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
            g_object_unref(bound);
        }
        g_object_unref(address);
        g_object_unref(loopback);
        g_signal_connect(listener.service, "incoming",
                         G_CALLBACK(kind == Server::plain ? answer_plain : answer_tls), nullptr);
        if (kind == Server::none) stop(listener); // the port stays known, and refuses
        return listener;
    }
    // Accepting ends first, then the sockets close, then the reference goes. The cleared pointer
    // makes a second call return at once, as when TearDown meets a Server::none listener that
    // listen() has already stopped.
    static void stop(Listener& listener) {
        if (!listener.service) return;
        g_socket_service_stop(listener.service);
        g_socket_listener_close(G_SOCKET_LISTENER(listener.service));
        g_clear_object(&listener.service);
    }

    // The handshake is asynchronous because a blocking one would hold the main context the test is
    // turning. The TLS stream keeps its own reference to the connection, so the connection lives
    // on after this handler returns.
    static gboolean answer_tls(GSocketService*, GSocketConnection* connection, GObject*,
                               gpointer) noexcept {
        GIOStream* tls =
            g_tls_server_connection_new(G_IO_STREAM(connection), certificate_, nullptr);
        if (!tls) return FALSE;
        g_tls_connection_handshake_async(
            G_TLS_CONNECTION(tls), G_PRIORITY_DEFAULT, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer) noexcept {
                // The result is dropped: a client that turns the certificate down may end the
                // handshake with an error here, and the test judges only what the client reports.
                // The unref that follows releases the reference taken at creation.
                g_tls_connection_handshake_finish(G_TLS_CONNECTION(source), result, nullptr);
                g_object_unref(source);
            },
            nullptr);
        return TRUE;
    }
    static gboolean answer_plain(GSocketService*, GSocketConnection* connection, GObject*,
                                 gpointer) noexcept {
        const char answer[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
        // The reply goes out without waiting for a request, so the client meets plain text where
        // it expects TLS. The length leaves out the terminating zero byte.
        g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)), answer,
                                  sizeof answer - 1, nullptr, nullptr, nullptr);
        g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
        return TRUE;
    }

    std::string url() const { return "https://127.0.0.1:" + std::to_string(listener_.port) + "/"; }

    // Runs the default main context until `done` or about 30 seconds have passed.
    static void iterate_until(const std::function<bool()>& done) {
        // 3000 rounds with a sleep of 10 ms make the 30 seconds. The iterations must not block:
        // with no event coming, a blocking one would never return to count the round.
        for (int i = 0; i < 3000 && !done(); ++i) {
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            if (!done()) g_usleep(10000);
        }
    }

    Listener listener_;
    static fs::path dir_;
    static GTlsCertificate* certificate_;
};

fs::path HandshakeCheckTest::dir_;
GTlsCertificate* HandshakeCheckTest::certificate_ = nullptr;

TEST_P(HandshakeCheckTest, TellsWhatTheServerOfAnAddressAnswers) {
    listener_ = listen(GetParam());
    ASSERT_NE(listener_.port, 0);
    GCancellable* cancellable = g_cancellable_new();
    std::optional<HandshakeOutcome> found;
    check_handshake(url(), cancellable, [&](const HandshakeOutcome& outcome) { found = outcome; });
    iterate_until([&] { return found.has_value(); });
    g_object_unref(cancellable);
    ASSERT_TRUE(found.has_value());
    if (GetParam() == Server::self_signed) {
        EXPECT_EQ(found->kind, HandshakeOutcome::Kind::untrusted);
        const CertificateDates expected = certificate_dates(certificate_);
        // Without this, two empty dates would compare as equal below and prove nothing.
        EXPECT_FALSE(expected.valid_from.empty());
        EXPECT_EQ(found->dates.valid_from, expected.valid_from);
        EXPECT_EQ(found->dates.valid_until, expected.valid_until);
    } else {
        // A server that speaks no TLS is reported just like a port where nothing listens, and
        // neither brings dates.
        EXPECT_EQ(found->kind, HandshakeOutcome::Kind::unreachable);
        EXPECT_EQ(found->dates.valid_from, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, HandshakeCheckTest,
                         testing::Values(Server::self_signed, Server::plain, Server::none),
                         [](const testing::TestParamInfo<Server>& info) {
                             switch (info.param) {
                             case Server::self_signed:
                                 return "self_signed";
                             case Server::plain:
                                 return "plain";
                             case Server::none:
                                 return "none";
                             }
                             return "unknown";
                         });

// A check given up is never answered, while one beside it to the same server is.
TEST_F(HandshakeCheckTest, ACancelledCheckNeverCallsBack) {
    listener_ = listen(Server::self_signed);
    GCancellable* given_up = g_cancellable_new();
    GCancellable* kept = g_cancellable_new();
    bool called = false, answered = false;
    check_handshake(url(), given_up, [&](const HandshakeOutcome&) { called = true; });
    check_handshake(url(), kept, [&](const HandshakeOutcome&) { answered = true; });
    // Both checks have started by now, but the test has not yet turned the main context, so the
    // cancellation comes before any callback it could dispatch.
    g_cancellable_cancel(given_up);
    iterate_until([&] { return answered; });
    bool settled = false;
    // The kept check's answer does not show that the other stays silent, so the context is turned
    // for another 200 ms to let a late callback show itself. The timer fires once and writes to a
    // local, which is why the test waits for it.
    g_timeout_add(
        200,
        [](gpointer data) noexcept -> gboolean {
            *static_cast<bool*>(data) = true;
            return G_SOURCE_REMOVE;
        },
        &settled);
    iterate_until([&] { return settled; });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(called);
    g_object_unref(given_up);
    g_object_unref(kept);
}

} // namespace
} // namespace velmora::shell
