#pragma once
// What the window-state facility keeps of the main window, and when: the shell reports what the
// window does (it moved, its content was resized, it was maximised or made full screen, a page
// took or left full screen, its decorations changed, it closes) and writes when this says the
// state changed; the rules of what is stored, and the write itself, are here.
//
// Size and position are recorded only while the window is neither maximised nor full screen, so
// leaving either gives the user's own size back. A page's full screen is the page's, not the
// window's: it is never stored, and the full screen the window had before stays what is saved.
// A window saved hidden still opens visible: nothing in the program could show it again, and a
// second start only brings a visible window forward. Once the window closes, nothing it does on
// its way out (hidden first, then destroyed) is recorded.

#include "runtime/app_state.h"
#include "runtime/platform.h"
#include "window/window_state.h"

#include <climits>
#include <filesystem>
#include <string>

namespace velmora::window {

class WindowStateTracker {
public:
    // The state of the window `label`, kept in `file` among the other windows' entries, which
    // are read now and written back as they were. A failed write is told as every failed save
    // is (runtime/save_notice.h), as the settings' (the window's size and place are kept like
    // them), through `state` and `platform`, which outlive this.
    WindowStateTracker(std::filesystem::path file, std::string label, AppState& state,
                       Platform& platform);

    // The state to give the window as it is created: the saved one fitted to the screen as it
    // is now (state_to_restore), or the first inner size where none was saved; visible.
    WindowState restore(view::Size first, const Screen& screen);

    // What the window reports; each is true when the state changed and is to be written (the
    // shell writes once a burst of changes has settled). `window_normal` is whether the window
    // system shows the window neither maximised nor full screen now.
    bool moved(Point position, bool window_normal);
    // The inner size: the content's allocation. A size of 1 or less is a widget not laid out yet.
    // `widest` is the widest inner size the work area of the window's monitor holds: a window
    // wider than that was made so by its content, not by the user, and the width is not kept.
    bool resized(int width, int height, bool window_normal, int widest = INT_MAX);
    bool state_changed(bool maximized, bool fullscreen);
    bool decorated_changed(bool decorated);
    // The web view took the window full screen for a page, or gave it back.
    void page_full_screen(bool on);
    // The window is closing: what it reports from now on is not recorded.
    void closing();

    // Writes the state if it changed since the last write; `visible` is whether the window shows
    // now, and counts only while it is not closing; `scale` the desktop's scale now, which the
    // sizes are in.
    void save(bool visible, int scale);

    const WindowState& current() const { return current_; }

private:
    std::filesystem::path file_;
    std::string label_;
    AppState& state_;
    Platform& platform_;
    WindowStates states_; // every window's entry, as read, with this window's kept current
    WindowState current_;
    std::string last_written_;
    bool closing_ = false;
    bool page_full_screen_ = false;
};

} // namespace velmora::window
