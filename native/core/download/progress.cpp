/*
 * Turns byte counts, elapsed time and a stored download record into the short texts shown for a
 * download. While one runs, running_text builds its line from size_text, then seconds_left, whose
 * estimate goes through time_left_text. outcome_text words a record's state and shares only
 * size_text with that path. Nothing here keeps state between calls.
 */
#include "download/progress.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace velmora::download {

std::string size_text(std::uint64_t bytes) {
    if (bytes == 1) return "1 byte";
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    constexpr std::array<const char*, 4> UNITS{"kB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000;
    std::size_t unit = 0;
    // 999.95 kB would print as "1000.0 kB": it is the next unit's 1.0.
    while (value >= 999.95 && unit + 1 < UNITS.size()) {
        value /= 1000;
        ++unit;
    }
    // Terabytes are the last unit, so the largest 64-bit count gives "18446744.1 TB", which still
    // fits.
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.1f %s", value, UNITS[unit]);
    return text.data();
}

std::optional<std::uint64_t> seconds_left(std::uint64_t received, std::uint64_t total,
                                          double elapsed_seconds) {
    // Ruling out received >= total keeps the unsigned subtraction below from wrapping, and
    // received == 0 would make the rate zero. The negated comparison also turns away a NaN time.
    if (total == 0 || received == 0 || received >= total || !(elapsed_seconds >= 1))
        return std::nullopt;
    const double rate = static_cast<double>(received) / elapsed_seconds;
    // 1,200,000 of 10,500,000 bytes after 1 second leaves 9,300,000 / 1,200,000 = 7.75, given as
    // 8.
    return static_cast<std::uint64_t>(std::ceil(static_cast<double>(total - received) / rate));
}

std::string time_left_text(std::uint64_t seconds) {
    auto counted = [](std::uint64_t n, const char* unit) {
        return std::to_string(n) + " " + unit + (n == 1 ? "" : "s") + " left";
    };
    if (seconds < 60) return counted(seconds, "second");
    // 61 seconds gives 2 minutes; 3541 rounds up to 60 minutes, so it falls through and reads "1
    // hour left".
    if (const std::uint64_t minutes = (seconds + 59) / 60; minutes < 60)
        return counted(minutes, "minute");
    return counted((seconds + 3599) / 3600, "hour");
}

std::string running_text(std::uint64_t received, std::uint64_t total, double elapsed_seconds) {
    std::string text = size_text(received);
    if (total == 0) return text;
    text += " of " + size_text(total);
    if (auto left = seconds_left(received, total, elapsed_seconds))
        text += ", " + time_left_text(*left);
    return text;
}

std::string outcome_text(const DownloadRecord& record) {
    switch (record.outcome) {
    case DownloadOutcome::running:
        return "Downloading";
    case DownloadOutcome::done:
        return "Done, " + size_text(record.size);
    case DownloadOutcome::failed:
        return record.error.empty() ? "Failed" : "Failed: " + record.error;
    case DownloadOutcome::cancelled:
        return "Cancelled";
    case DownloadOutcome::interrupted:
        return "Stopped when Velmora closed";
    }
    return "";
}

} // namespace velmora::download
