/*
 * Writes window states as JSON, reads them back, and adapts a saved state to the present screen.
 * Reading judges each entry by itself, so a bad one costs only itself. Restoring runs in a fixed
 * order: rescale the lengths, find the monitor that holds the position, fit the size to its work
 * area, then move the position inside. Each step works on the result of the one before, so they
 * cannot be swapped.
 */
#include "window/window_state.h"

#include "text/json_write.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velmora::window {
namespace {

// Sizes beyond this are no window's.
constexpr std::int64_t MAX_EXTENT = 1 << 16;
// Scales beyond this are no desktop's.
constexpr std::int64_t MAX_SCALE = 16;

std::optional<int> int_member(simdjson::dom::object& object, std::string_view key, std::int64_t min,
                              std::int64_t max) {
    std::int64_t value = 0;
    // A missing key passes its error on through get_int64, so absent, mistyped and out-of-range
    // members all end here. The limits the callers pass fit an int, so the cast below loses
    // nothing.
    if (object[key].get_int64().get(value) || value < min || value > max) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<bool> bool_member(simdjson::dom::object& object, std::string_view key) {
    bool value = false;
    if (object[key].get_bool().get(value)) return std::nullopt;
    return value;
}

std::optional<WindowState> state_from(simdjson::dom::element element) {
    simdjson::dom::object object;
    if (element.get_object().get(object)) return std::nullopt;
    auto width = int_member(object, "width", 1, MAX_EXTENT);
    auto height = int_member(object, "height", 1, MAX_EXTENT);
    auto maximized = bool_member(object, "maximized");
    auto visible = bool_member(object, "visible");
    auto decorated = bool_member(object, "decorated");
    auto fullscreen = bool_member(object, "fullscreen");
    if (!width || !height || !maximized || !visible || !decorated || !fullscreen)
        return std::nullopt;

    WindowState state{*width, *height, std::nullopt, *maximized, *visible, *decorated, *fullscreen};
    // Without a scale the entry is still good and keeps 0, for unknown; a scale that is there but
    // unusable drops the whole entry.
    if (simdjson::dom::element scale; !object["scale"].get(scale)) {
        auto value = int_member(object, "scale", 1, MAX_SCALE);
        if (!value) return std::nullopt;
        state.scale = *value;
    }
    // The position is optional as a pair: both coordinates or neither.
    simdjson::dom::element x_element, y_element;
    // Presence is tested apart from the value, so an "x" of null counts as given and drops the
    // entry instead of passing for no position.
    bool has_x = !object["x"].get(x_element), has_y = !object["y"].get(y_element);
    if (has_x || has_y) {
        auto x = int_member(object, "x", -MAX_EXTENT, MAX_EXTENT);
        auto y = int_member(object, "y", -MAX_EXTENT, MAX_EXTENT);
        if (!x || !y) return std::nullopt;
        state.position = Point{*x, *y};
    }
    return state;
}

} // namespace

std::string window_states_to_json(const WindowStates& states) {
    std::string out = "{";
    for (const auto& [label, s] : states) {
        if (out.size() > 1) out += ',';
        append_json_string(out, label);
        auto flag = [](bool b) { return b ? "true" : "false"; };
        out +=
            R"(:{"width":)" + std::to_string(s.width) + R"(,"height":)" + std::to_string(s.height);
        if (s.position)
            out += R"(,"x":)" + std::to_string(s.position->x) + R"(,"y":)" +
                   std::to_string(s.position->y);
        out += std::string(R"(,"maximized":)") + flag(s.maximized) + R"(,"visible":)" +
               flag(s.visible) + R"(,"decorated":)" + flag(s.decorated) + R"(,"fullscreen":)" +
               flag(s.fullscreen);
        // A scale of 0 must be left out: the reader takes only 1 to MAX_SCALE and would drop the
        // entry.
        if (s.scale > 0) out += R"(,"scale":)" + std::to_string(s.scale);
        out += "}";
    }
    out += '}';
    return out;
}

Result<WindowStates> window_states_from_json(std::string_view json) {
    // The parser owns the parsed document that root, object and the labels point into, so it has
    // to live until the loop is done; the labels are copied into the map's keys.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (auto err = parser.parse(json.data(), json.size()).get(root))
        return fail(simdjson::error_message(err));
    simdjson::dom::object object;
    if (root.get_object().get(object)) return fail("the window states are not a JSON object");
    WindowStates states;
    for (auto [label, value] : object) {
        // When a label occurs twice, the last readable entry wins.
        if (auto state = state_from(value)) states.insert_or_assign(std::string(label), *state);
    }
    return states;
}

bool position_on_monitors(Point position, int width, int height, std::span<const Rect> monitors) {
    if (width <= 0 || height <= 0) return false;
    // The band along the window's top edge, where its title bar is, must lie on one monitor
    // from top to bottom and for at least 64 pixels of its width.
    const std::int64_t band_h = std::min(height, 32), need_w = std::min(width, 64);
    // Each monitor is judged alone: 40 pixels on each of two neighbours do not add up to the 64
    // needed.
    for (const Rect& m : monitors) {
        // The overlap is worked out in 64 bits, so that adding a width to a large coordinate
        // cannot overflow. A window at x -100, 150 wide, on a monitor starting at 0 has left 0 and
        // right 50: too little.
        const std::int64_t left = std::max<std::int64_t>(position.x, m.x);
        const std::int64_t right =
            std::min<std::int64_t>(std::int64_t{position.x} + width, std::int64_t{m.x} + m.width);
        const bool band_inside =
            position.y >= m.y && std::int64_t{position.y} + band_h <= std::int64_t{m.y} + m.height;
        if (band_inside && right - left >= need_w) return true;
    }
    return false;
}

namespace {

// A length saved at the scale `from` that covers as many of the screen's pixels at `to`.
int rescaled(int value, int from, int to) {
    // Halves round away from zero: 1001 saved at 1 and wanted at 2 is 500.5, which gives 501.
    const auto scaled = std::llround(static_cast<double>(value) * from / to);
    return static_cast<int>(std::clamp<std::int64_t>(scaled, -MAX_EXTENT, MAX_EXTENT));
}

} // namespace

WindowState state_to_restore(WindowState saved, const Screen& screen) {
    // With either scale unknown the saved numbers are used as they stand.
    if (saved.scale > 0 && screen.scale > 0 && saved.scale != screen.scale) {
        saved.width = std::max(1, rescaled(saved.width, saved.scale, screen.scale));
        saved.height = std::max(1, rescaled(saved.height, saved.scale, screen.scale));
        if (saved.position)
            saved.position = Point{rescaled(saved.position->x, saved.scale, screen.scale),
                                   rescaled(saved.position->y, saved.scale, screen.scale)};
    }
    // The lengths are in the present scale from here on; keeping the old one would have them
    // rescaled again at the next restore.
    saved.scale = screen.scale;
    if (screen.monitors.empty()) {
        saved.position.reset();
        return saved;
    }
    // The first monitor serves unless a saved position points to another.
    const Monitor* on = &screen.monitors.front();
    if (saved.position) {
        // Tests the whole monitor, not its work area, so a window partly under a panel still finds
        // its monitor and is moved clear of the panel below.
        auto holds = [&](const Monitor& m) {
            return position_on_monitors(*saved.position, saved.width, saved.height,
                                        std::span(&m.geometry, 1));
        };
        auto found = std::ranges::find_if(screen.monitors, holds);
        if (found == screen.monitors.end())
            saved.position.reset();
        else
            on = &*found;
    }
    const Rect& area = on->work_area;
    const view::Size size = view::fit_window({saved.width, saved.height}, screen.minimum,
                                             {area.width, area.height}, screen.around)
                                .size;
    saved.width = size.width;
    saved.height = size.height;
    if (saved.position) {
        auto inside = [](int at, int start, int room) {
            // The inner max keeps the upper bound from falling under the lower one, which
            // std::clamp does not allow, when the room is negative; the window then sits at the
            // start. With a start of 0 and room for 900, a saved 1500 becomes 900.
            return std::clamp(at, start, std::max(start, start + room));
        };
        saved.position = Point{
            inside(saved.position->x, area.x, area.width - size.width - screen.around.width),
            inside(saved.position->y, area.y, area.height - size.height - screen.around.height)};
    }
    return saved;
}

} // namespace velmora::window
