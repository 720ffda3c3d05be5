/*
 * Settles which process is the first for its user and data directory, and lets a later one reach
 * it. claim() takes the locks; a primary process then calls listen(), while another calls
 * hand_over(), which connects to the holder's socket. No bytes are sent: the connection itself is
 * the message, and on_incoming turns it into the on_handover call. The locks last as long as the
 * object.
 */
#include "single_instance.h"

#include <gio/gunixsocketaddress.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace velmora::shell {
namespace {

constexpr auto CONNECT_PATIENCE = std::chrono::seconds(2);
constexpr auto CONNECT_RETRY = std::chrono::milliseconds(100);

bool same_user(GSocketConnection* connection) {
    GCredentials* credentials =
        g_socket_get_credentials(g_socket_connection_get_socket(connection), nullptr);
    // A peer without readable credentials is refused. A failed uid lookup gives -1, which does not
    // match getuid() either.
    if (!credentials) return false;
    const uid_t uid = g_credentials_get_unix_user(credentials, nullptr);
    g_object_unref(credentials);
    return uid == getuid();
}

// Opens `path` and takes its lock without waiting; false when another process holds it.
// Close-on-exec: the web engine's child processes must not keep the lock alive.
bool take_lock(const std::string& path, int& fd) {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return true; // nothing to guard with
    // Only EWOULDBLOCK means that another process has the lock. The descriptor stays open even
    // then, until the destructor closes it.
    return flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

} // namespace

std::unique_ptr<SingleInstance>
SingleInstance::claim(const std::string& identifier,
                      const std::optional<std::filesystem::path>& data_dir) {
    std::unique_ptr<SingleInstance> instance(new SingleInstance());
    const std::string runtime_dir = g_get_user_runtime_dir(); // the cache folder when unset
    g_mkdir_with_parents(runtime_dir.c_str(), 0700);
    const std::string base = runtime_dir + "/" + identifier;
    instance->socket_path_ = base + ".sock";
    const bool runtime_free = take_lock(base + ".lock", instance->lock_fd_);
    const bool data_free =
        !data_dir || take_lock((*data_dir / "instance.lock").string(), instance->data_lock_fd_);
    instance->primary_ = runtime_free && data_free;
    return instance;
}

SingleInstance::~SingleInstance() {
    // Only a process that listened removes the socket file, so a later start leaves the holder's
    // alone. This comes before the locks are released, or a new holder's fresh socket could be
    // unlinked.
    if (service_) {
        g_socket_service_stop(service_);
        g_socket_listener_close(G_SOCKET_LISTENER(service_));
        g_object_unref(service_);
        unlink(socket_path_.c_str());
    }
    if (lock_fd_ >= 0) close(lock_fd_);
    if (data_lock_fd_ >= 0) close(data_lock_fd_);
}

void SingleInstance::listen(std::function<void()> on_handover) {
    // Without the runtime lock nothing shows that an existing socket file is stale, so it must not
    // be unlinked.
    if (!primary_ || lock_fd_ < 0) return;
    on_handover_ = std::move(on_handover);
    unlink(socket_path_.c_str()); // left by a holder that crashed; the lock says it is gone
    GSocketAddress* address = g_unix_socket_address_new(socket_path_.c_str());
    service_ = g_socket_service_new();
    // Binding creates the socket file under this mask, without access for group and others. The
    // mask is process-wide, so it is put back at once.
    const mode_t old_mask = umask(0077);
    const bool listening =
        g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                      G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr);
    umask(old_mask);
    g_object_unref(address);
    if (!listening) {
        g_object_unref(service_);
        service_ = nullptr;
        return;
    }
    g_signal_connect(service_, "incoming", G_CALLBACK(on_incoming), this);
    g_socket_service_start(service_);
}

gboolean SingleInstance::on_incoming(GSocketService*, GSocketConnection* connection, GObject*,
                                     gpointer self) noexcept {
    auto* instance = static_cast<SingleInstance*>(self);
    if (same_user(connection) && instance->on_handover_) instance->on_handover_();
    return TRUE;
}

bool SingleInstance::hand_over() {
    GSocketAddress* address = g_unix_socket_address_new(socket_path_.c_str());
    GSocketClient* client = g_socket_client_new();
    // The holder locks before it listens, so a start in between must retry. The deadline is
    // checked after a failed attempt: a failure at 1.95 s still sleeps and tries again at about
    // 2.05 s.
    const auto deadline = std::chrono::steady_clock::now() + CONNECT_PATIENCE;
    bool reached = false;
    for (;;) {
        if (GSocketConnection* connection =
                g_socket_client_connect(client, G_SOCKET_CONNECTABLE(address), nullptr, nullptr)) {
            g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
            g_object_unref(connection);
            reached = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(CONNECT_RETRY);
    }
    g_object_unref(client);
    g_object_unref(address);
    return reached;
}

} // namespace velmora::shell
