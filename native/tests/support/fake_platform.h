#pragma once
// A recording fake of the platform interfaces (app/platform.h) for core tests. Every request
// the core makes of windows, the URL handler, notifications and check items lands, in order, in
// one event log; each operation can be told to fail with a given text.

#include "app/platform.h"

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::fake {

enum class Op { navigate, run_script, unminimize, focus, open_url, notify, set_checked };

inline std::string_view op_name(Op op) {
    switch (op) {
    case Op::navigate:
        return "navigate";
    case Op::run_script:
        return "run_script";
    case Op::unminimize:
        return "unminimize";
    case Op::focus:
        return "focus";
    case Op::open_url:
        return "open_url";
    case Op::notify:
        return "notify";
    case Op::set_checked:
        return "set_checked";
    }
    return "?";
}

// One request. `target` is the window label for window operations, empty otherwise; `text` is
// the URL, the script, the notification's title or "true"/"false"; `detail` the notification's
// body.
struct Event {
    Op op;
    std::string target;
    std::string text;
    std::string detail;
    bool operator==(const Event&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Event& e) {
    out << op_name(e.op) << '(';
    if (!e.target.empty()) out << e.target << ": ";
    out << '"' << e.text << '"';
    if (!e.detail.empty()) out << ", \"" << e.detail << '"';
    return out << ')';
}

using EventLog = std::vector<Event>;

// The error text an operation answers with; operations not listed succeed.
using Failures = std::map<Op, std::string>;

inline Status answer(const Failures& failures, Op op) {
    if (auto it = failures.find(op); it != failures.end()) return fail(it->second);
    return {};
}

class FakeWindow : public Window {
public:
    FakeWindow(std::string label, std::string url, EventLog& log)
        : label_(std::move(label)), url_(std::move(url)), log_(log) {}

    std::string label() const override { return label_; }
    std::string current_url() const override { return url_; }
    // Records the request; a successful navigation also becomes the current address.
    Status navigate(std::string_view url) override {
        log_.push_back({Op::navigate, label_, std::string(url), {}});
        auto status = answer(failures, Op::navigate);
        if (status) url_ = url;
        return status;
    }
    Status run_script(std::string_view script) override {
        log_.push_back({Op::run_script, label_, std::string(script), {}});
        return answer(failures, Op::run_script);
    }
    Status unminimize() override {
        log_.push_back({Op::unminimize, label_, {}, {}});
        return answer(failures, Op::unminimize);
    }
    Status focus() override {
        log_.push_back({Op::focus, label_, {}, {}});
        return answer(failures, Op::focus);
    }

    void set_current_url(std::string url) { url_ = std::move(url); }
    Failures failures;

private:
    std::string label_;
    std::string url_;
    EventLog& log_;
};

class FakeCheckItem : public CheckItem {
public:
    explicit FakeCheckItem(EventLog& log, bool checked = false) : log_(log), checked_(checked) {}
    void set_checked(bool checked) override {
        log_.push_back({Op::set_checked, {}, checked ? "true" : "false", {}});
        checked_ = checked;
    }
    bool checked() const { return checked_; }

private:
    EventLog& log_;
    bool checked_;
};

class FakePlatform : public Platform {
public:
    // Adds (or replaces) a window; the reference stays valid until remove_window.
    FakeWindow& add_window(std::string label, std::string url = {}) {
        auto window = std::make_unique<FakeWindow>(label, std::move(url), log);
        auto& ref = *window;
        windows_[std::move(label)] = std::move(window);
        return ref;
    }
    void remove_window(std::string_view label) {
        if (auto it = windows_.find(label); it != windows_.end()) windows_.erase(it);
    }

    Window* find_window(std::string_view label) override {
        auto it = windows_.find(label);
        return it == windows_.end() ? nullptr : it->second.get();
    }
    Status open_url(std::string_view url) override {
        log.push_back({Op::open_url, {}, std::string(url), {}});
        return answer(failures, Op::open_url);
    }
    Status show_notification(std::string_view title, std::string_view body) override {
        log.push_back({Op::notify, {}, std::string(title), std::string(body)});
        return answer(failures, Op::notify);
    }

    // Events of one kind, in order.
    std::vector<Event> events(Op op) const {
        std::vector<Event> out;
        for (const auto& e : log)
            if (e.op == op) out.push_back(e);
        return out;
    }

    EventLog log;
    Failures failures; // for open_url and notify

private:
    std::map<std::string, std::unique_ptr<FakeWindow>, std::less<>> windows_;
};

} // namespace velmora::fake
