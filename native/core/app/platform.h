#pragma once
// The few things the core asks of the platform. The shell layer implements them; tests use a
// recording fake. Nothing here may throw; failures come back as values.

#include "base/result.h"

#include <string>
#include <string_view>

namespace velmora {

// One top-level window with its web view.
class Window {
public:
    virtual ~Window() = default;
    virtual std::string label() const = 0;
    // Address of the document the web view shows now.
    virtual std::string current_url() const = 0;
    // Starts a top-level navigation; the navigation decision is asked first, as for any other.
    virtual Status navigate(std::string_view url) = 0;
    // Evaluates the text in the top-level document; no result is awaited.
    virtual Status run_script(std::string_view script) = 0;
    virtual Status unminimize() = 0;
    virtual Status focus() = 0;
};

// The scanner-mode check item of the menu.
class CheckItem {
public:
    virtual ~CheckItem() = default;
    // Sets the mark without running the item's action.
    virtual void set_checked(bool checked) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;
    // The window with that label, or nullptr once it is gone.
    virtual Window* find_window(std::string_view label) = 0;
    // Opens the complete text of a URL with the system's default handler.
    virtual Status open_url(std::string_view url) = 0;
    // Shows a desktop notification; title and body are plain text.
    virtual Status show_notification(std::string_view title, std::string_view body) = 0;
};

} // namespace velmora
