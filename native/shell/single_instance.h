#pragma once
// One process per user and data directory: two lock files that the kernel releases when the
// holder ends, one in the user's runtime folder and one in the data directory itself, and a
// socket beside the first on which the holder takes hand-overs from later starts. The runtime
// folder's lock works with no session bus at all, where GApplication's own uniqueness lets
// every process be the first; the data directory's lock holds where the runtime folder differs
// (a start without XDG_RUNTIME_DIR, whose folder is then the cache), so that two processes
// never write one data directory.

#include <gio/gio.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmora::shell {

class SingleInstance {
public:
    // Takes the identifier's lock in the user's runtime folder and, given the data directory,
    // "instance.lock" in it. The result is primary when this process holds every lock it could
    // open (a lock file that cannot be opened at all guards nothing, and the program then runs
    // rather than not at all).
    static std::unique_ptr<SingleInstance>
    claim(const std::string& identifier, const std::optional<std::filesystem::path>& data_dir = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool primary() const { return primary_; }
    // The holder: calls on_handover on the main loop for every later start of the same user.
    void listen(std::function<void()> on_handover);
    // A later start: tells the holder, waiting up to two seconds for it to listen. False when
    // no holder could be reached there.
    bool hand_over();

private:
    SingleInstance() = default;
    static gboolean on_incoming(GSocketService*, GSocketConnection*, GObject*,
                                gpointer self) noexcept;

    std::string socket_path_;
    int lock_fd_ = -1;      // the runtime folder's lock
    int data_lock_fd_ = -1; // the data directory's lock
    bool primary_ = true;
    GSocketService* service_ = nullptr;
    std::function<void()> on_handover_;
};

} // namespace velmora::shell
