/*
 * Lets one print dialog show at a time: a granted request sets open_, which refuses every later
 * one until closed() clears it.
 */
#include "guard/print_guard.h"

namespace velmora::guard {

PrintAnswer PrintGuard::request(const PrintRequest& request) {
    if (open_) return PrintAnswer::drop; // one at a time, whoever asks
    if (request.from == PrintRequest::From::page) {
        // An input exactly 5000 ms old still counts, and it passes even during the pause.
        const bool clicked = input_at_ && request.now_ms - *input_at_ <= PRINT_ACTIVATION_MS;
        if (clicked) {
            input_at_.reset(); // one click, one print
        } else if (quiet_until_ && request.now_ms < *quiet_until_) {
            return PrintAnswer::drop;
        }
    }
    open_ = true;
    return PrintAnswer::show;
}

void PrintGuard::closed(bool printed, std::int64_t now_ms) {
    open_ = false;
    if (printed)
        quiet_until_.reset();
    else
        quiet_until_ = now_ms + PRINT_PAUSE_MS;
}

} // namespace velmora::guard
