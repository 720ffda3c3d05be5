#include "view/window_fit.h"

#include <algorithm>

namespace velmora::view {

WindowFit fit_window(Size wanted, Size minimum, Size work_area, Size around) {
    // The room the work area leaves for the web view; one pixel at the least.
    const Size room{std::max(1, work_area.width - around.width),
                    std::max(1, work_area.height - around.height)};
    const Size least{std::min(minimum.width, room.width), std::min(minimum.height, room.height)};
    return {{std::clamp(wanted.width, least.width, room.width),
             std::clamp(wanted.height, least.height, room.height)},
            least};
}

} // namespace velmora::view
