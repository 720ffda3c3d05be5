#pragma once
// One process per user: a lock file that the kernel releases when the holder ends, and a
// socket beside it on which the holder takes hand-overs from later starts. This works with no
// session bus at all, where GApplication's own uniqueness lets every process be the first.

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

namespace velmora::shell {

class SingleInstance {
public:
    // Takes the lock of the identifier in the user's runtime folder. The result is primary when
    // this process holds the lock now, or when no lock file can be opened at all (the program
    // then runs unguarded rather than not at all).
    static std::unique_ptr<SingleInstance> claim(const std::string& identifier);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool primary() const { return primary_; }
    // The holder: calls on_handover on the main loop for every later start of the same user.
    void listen(std::function<void()> on_handover);
    // A later start: tells the holder, waiting up to two seconds for it to listen. Failures are
    // ignored; the holder runs either way.
    void hand_over();

private:
    SingleInstance() = default;
    static gboolean on_incoming(GSocketService*, GSocketConnection*, GObject*,
                                gpointer self) noexcept;

    std::string socket_path_;
    int lock_fd_ = -1;
    bool primary_ = true;
    GSocketService* service_ = nullptr;
    std::function<void()> on_handover_;
};

} // namespace velmora::shell
