#pragma once
// A recording fake of the platform (runtime/platform.h) for core tests. Every request that reaches
// the main window, the URL handler, the notifications or the menu lands, in order, in one event
// log; each operation can be told to fail with a given text. Without a main window, the
// window's operations fail and reach nothing.

#include "runtime/platform.h"

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::fake {

enum class Op {
    navigate,
    reload,
    run_script,
    unminimize,
    focus,
    set_zoom,
    show_find_bar,
    show_downloads,
    go_back,
    go_forward,
    copy_text,
    open_url,
    notify,
    set_checked,
    build_menu,
    create_main_window,
    user_data_dir,
};

inline std::string_view op_name(Op op) {
    switch (op) {
    case Op::navigate:
        return "navigate";
    case Op::reload:
        return "reload";
    case Op::run_script:
        return "run_script";
    case Op::unminimize:
        return "unminimize";
    case Op::focus:
        return "focus";
    case Op::set_zoom:
        return "set_zoom";
    case Op::show_find_bar:
        return "show_find_bar";
    case Op::show_downloads:
        return "show_downloads";
    case Op::go_back:
        return "go_back";
    case Op::go_forward:
        return "go_forward";
    case Op::copy_text:
        return "copy_text";
    case Op::open_url:
        return "open_url";
    case Op::notify:
        return "notify";
    case Op::set_checked:
        return "set_checked";
    case Op::build_menu:
        return "build_menu";
    case Op::create_main_window:
        return "create_main_window";
    case Op::user_data_dir:
        return "user_data_dir";
    }
    return "?";
}

// One request. `text` is the URL, the script, the notification's title, the check item's id,
// the zoom level or the data directory; `detail` the notification's body or "true"/"false" for a
// check mark.
struct Event {
    Op op;
    std::string text;
    std::string detail;
    bool operator==(const Event&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Event& e) {
    out << op_name(e.op) << "(\"" << e.text << '"';
    if (!e.detail.empty()) out << ", \"" << e.detail << '"';
    return out << ')';
}

using EventLog = std::vector<Event>;

class FakePlatform : public Platform {
public:
    // The main window, showing `url`; none until opened (or create_main_window succeeds).
    void open_main(std::string url) { main_url_ = std::move(url); }
    void close_main() { main_url_.reset(); }
    bool has_main() const { return main_url_.has_value(); }

    Result<std::filesystem::path> user_data_dir() override {
        if (auto failed = answer(Op::user_data_dir); !failed) return fail(failed.error());
        return user_data;
    }
    Status build_menu(const menu::MenuModel& model) override {
        log.push_back({Op::build_menu, {}, {}});
        if (auto failed = answer(Op::build_menu); !failed) return failed;
        this->model = model;
        return {};
    }
    void set_checked(std::string_view item_id, bool checked) override {
        log.push_back({Op::set_checked, std::string(item_id), checked ? "true" : "false"});
    }
    Status create_main_window(const std::filesystem::path& data_dir) override {
        log.push_back({Op::create_main_window, data_dir.string(), {}});
        if (auto failed = answer(Op::create_main_window); !failed) return failed;
        open_main("velmora://app/index.html");
        return {};
    }

    std::string current_url() const override { return main_url_.value_or(""); }
    // A successful navigation also becomes the current address.
    Status navigate(std::string_view url) override {
        auto status = window_op({Op::navigate, std::string(url), {}});
        if (status) main_url_ = url;
        return status;
    }
    Status reload() override { return window_op({Op::reload, {}, {}}); }
    Status run_script(std::string_view script) override {
        return window_op({Op::run_script, std::string(script), {}});
    }
    Status unminimize() override { return window_op({Op::unminimize, {}, {}}); }
    Status focus() override { return window_op({Op::focus, {}, {}}); }
    // The level as text: "1.25".
    Status set_zoom(double level) override {
        std::ostringstream text;
        text << level;
        return window_op({Op::set_zoom, text.str(), {}});
    }
    Status show_find_bar() override { return window_op({Op::show_find_bar, {}, {}}); }
    Status show_downloads() override { return window_op({Op::show_downloads, {}, {}}); }
    Status go_back() override { return window_op({Op::go_back, {}, {}}); }
    Status go_forward() override { return window_op({Op::go_forward, {}, {}}); }
    Status copy_text(std::string_view text) override {
        log.push_back({Op::copy_text, std::string(text), {}});
        return answer(Op::copy_text);
    }

    Status open_url(std::string_view url) override {
        log.push_back({Op::open_url, std::string(url), {}});
        return answer(Op::open_url);
    }
    Status show_notification(std::string_view title, std::string_view body) override {
        log.push_back({Op::notify, std::string(title), std::string(body)});
        return answer(Op::notify);
    }

    // Debug messages land in `debug_log`, apart from the requests' log.
    void debug(std::string_view message) override { debug_log.emplace_back(message); }

    // Work handed off the UI thread waits until finish_off_thread() runs it, then its `done`,
    // in the order handed over; so a test can change things in between.
    void run_off_thread(std::move_only_function<void()> work,
                        std::move_only_function<void()> done) override {
        off_thread_.push_back({std::move(work), std::move(done)});
    }
    // How many pieces of work are handed over and not yet run.
    std::size_t off_thread_waiting() const { return off_thread_.size(); }
    // Runs the work handed over, and what its `done` hands over in turn, until none is left;
    // how many pieces there were.
    std::size_t finish_off_thread() {
        std::size_t count = 0;
        while (!off_thread_.empty()) {
            auto job = std::move(off_thread_.front());
            off_thread_.erase(off_thread_.begin());
            job.work();
            job.done();
            ++count;
        }
        return count;
    }

    // Events of one kind, in order.
    EventLog events(Op op) const {
        EventLog out;
        for (const auto& e : log)
            if (e.op == op) out.push_back(e);
        return out;
    }

    EventLog log;
    std::vector<std::string> debug_log;
    // The error text an operation answers with; operations not listed succeed.
    std::map<Op, std::string> failures;
    std::filesystem::path user_data = "/nonexistent";
    std::optional<menu::MenuModel> model; // the menu last built

private:
    Status answer(Op op) const {
        if (auto it = failures.find(op); it != failures.end()) return fail(it->second);
        return {};
    }
    Status window_op(Event event) {
        if (!main_url_) return fail("the window \"main\" is gone");
        const Op op = event.op;
        log.push_back(std::move(event));
        return answer(op);
    }

    std::optional<std::string> main_url_;
    struct OffThread {
        std::move_only_function<void()> work;
        std::move_only_function<void()> done;
    };
    std::vector<OffThread> off_thread_;
};

} // namespace velmora::fake
