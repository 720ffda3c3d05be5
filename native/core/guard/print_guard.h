#pragma once
// Print dialogs, limited as browsers limit a page's window.print(): at most one at a time, and
// after the user cancelled one, none of a page's un-clicked calls for a while (WebKitGTK 2.50
// does not say which frame asked, so a frame's print counts as the page's). File > Print... is
// the user's own and always shows, unless a dialog is open already. Closing the window and Quit
// are never held up by a print dialog: the shell shows it without blocking its event loop.

#include <cstdint>
#include <optional>

namespace velmora::guard {

// A click or key counts for one print that the page asks for within this time.
inline constexpr std::int64_t PRINT_ACTIVATION_MS = 5'000;
// After a cancelled dialog, a page's un-clicked prints are dropped for this long.
inline constexpr std::int64_t PRINT_PAUSE_MS = 30'000;

struct PrintRequest {
    enum class From { menu, page } from;
    std::int64_t now_ms = 0; // a steady clock's time
};

enum class PrintAnswer { show, drop };

class PrintGuard {
public:
    // The user clicked or pressed a key on the page.
    void user_input(std::int64_t now_ms) { input_at_ = now_ms; }
    // Whether the dialog shows; a shown one is open until closed() is called. A click or key
    // lets one print through.
    PrintAnswer request(const PrintRequest& request);
    // The dialog went: `printed` when the user printed, else it was cancelled.
    void closed(bool printed, std::int64_t now_ms);
    bool dialog_open() const { return open_; }

private:
    bool open_ = false;
    std::optional<std::int64_t> input_at_; // the last click or key no print has used yet
    std::optional<std::int64_t> quiet_until_;
};

} // namespace velmora::guard
