#include "window/window_state_tracker.h"

#include "runtime/save_notice.h"
#include "storage/file.h"

namespace velmora::window {
namespace {

// Read like every other file of the data directory: a FIFO or anything else that is no regular
// file in its place reads as no saved state instead of blocking the window's creation.
WindowStates read_states(const std::filesystem::path& file) {
    const auto text = read_file(file, SMALL_FILE_LIMIT);
    if (!text) return {};
    auto states = window_states_from_json(*text);
    return states ? std::move(*states) : WindowStates{};
}

} // namespace

WindowStateTracker::WindowStateTracker(std::filesystem::path file, std::string label,
                                       AppState& state, Platform& platform)
    : file_(std::move(file)), label_(std::move(label)), state_(state), platform_(platform),
      states_(read_states(file_)) {}

WindowState WindowStateTracker::restore(view::Size first, const Screen& screen) {
    current_ = {first.width, first.height, std::nullopt, false, true, true, false, screen.scale};
    if (auto it = states_.find(label_); it != states_.end())
        current_ = state_to_restore(it->second, screen);
    last_written_ = window_states_to_json(states_);
    current_.visible = true;
    return current_;
}

bool WindowStateTracker::moved(Point position, bool window_normal) {
    // Both what the window reported last and what the window system shows now: a restored
    // maximised window keeps its saved normal size until it is un-maximised.
    if (closing_ || !window_normal || current_.maximized || current_.fullscreen) return false;
    current_.position = position;
    return true;
}

bool WindowStateTracker::resized(int width, int height, bool window_normal, int widest) {
    if (closing_ || !window_normal || current_.maximized || current_.fullscreen) return false;
    if (width <= 1 || height <= 1 || width > widest) return false;
    current_.width = width;
    current_.height = height;
    return true;
}

bool WindowStateTracker::state_changed(bool maximized, bool fullscreen) {
    if (closing_) return false;
    current_.maximized = maximized;
    if (!page_full_screen_) current_.fullscreen = fullscreen;
    return true;
}

bool WindowStateTracker::decorated_changed(bool decorated) {
    if (closing_) return false;
    current_.decorated = decorated;
    return true;
}

void WindowStateTracker::page_full_screen(bool on) {
    page_full_screen_ = on;
}

void WindowStateTracker::closing() {
    closing_ = true;
}

void WindowStateTracker::save(bool visible, int scale) {
    if (!closing_) current_.visible = visible;
    current_.scale = scale;
    states_.insert_or_assign(label_, current_);
    std::string text = window_states_to_json(states_);
    if (text == last_written_) return;
    if (auto written = replace_file(file_, text); !written)
        return tell_failed_save(SavedFile::settings, written.error(), state_, platform_);
    last_written_ = std::move(text);
}

} // namespace velmora::window
