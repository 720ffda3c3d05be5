#pragma once
// AppState: the one shared state record of the running program. Created by the setup step,
// held until the process ends, lent to page commands and menu actions. Each lock is held only
// for one read or one write of what it guards, and never together with another.

#include "app/platform.h"
#include "storage/settings.h"

#include <filesystem>
#include <mutex>

namespace velmora {

class AppState {
public:
    AppState(std::filesystem::path data_dir, CheckItem* scanner_item, Settings settings)
        : data_dir_(std::move(data_dir)), scanner_item_(scanner_item), settings_(settings) {}
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    const std::filesystem::path& data_dir() const { return data_dir_; }

    // The live scanner-mode flag, under the settings lock.
    bool scanner() const {
        std::lock_guard lock(settings_lock_);
        return settings_.scanner;
    }
    void set_scanner(bool on) {
        std::lock_guard lock(settings_lock_);
        settings_.scanner = on;
    }

    // The scanner-mode check item, under its slot's lock; nullptr when there is none.
    CheckItem* scanner_item() const {
        std::lock_guard lock(scanner_item_lock_);
        return scanner_item_;
    }
    // Sets the check mark of the item in the slot, holding the slot's lock meanwhile; does
    // nothing when the slot is empty.
    void set_scanner_mark(bool checked) {
        std::lock_guard lock(scanner_item_lock_);
        if (scanner_item_) scanner_item_->set_checked(checked);
    }

    // Serialises every read and write of saved.json; guards no data of its own.
    std::mutex& catalog_lock() { return catalog_lock_; }

private:
    const std::filesystem::path data_dir_;
    mutable std::mutex scanner_item_lock_;
    CheckItem* scanner_item_;
    std::mutex catalog_lock_;
    mutable std::mutex settings_lock_;
    Settings settings_;
};

} // namespace velmora
