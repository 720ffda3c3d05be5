#pragma once
// What a download's line says of its size and of the time left: "1.2 MB of 10.5 MB, 8 seconds
// left" while it runs, "10.5 MB" once it is done; and how a download of the list ended.

#include "storage/download_list.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::download {

// Decimal units, as the desktop's file manager shows sizes: "940 bytes", "12.3 kB", "1.2 MB",
// "3.4 GB"; one decimal below 1000 of a unit.
std::string size_text(std::uint64_t bytes);

// The time left at the average rate so far, rounded up to whole seconds; none until a second
// has passed with data received, or when the total is unknown (0) or already reached.
std::optional<std::uint64_t> seconds_left(std::uint64_t received, std::uint64_t total,
                                          double elapsed_seconds);

// "8 seconds left", "1 minute left", "3 minutes left", "2 hours left": seconds under a minute,
// then whole minutes (rounded up) under an hour, then whole hours
// (rounded up).
std::string time_left_text(std::uint64_t seconds);

// A running download's line: "1.2 MB of 10.5 MB, 8 seconds left"; without a known total only
// what was received; without an estimate yet, no time.
std::string running_text(std::uint64_t received, std::uint64_t total, double elapsed_seconds);

// How a download of the list ended, for its line in the list's window: "Done, 48.2 kB",
// "Failed: <error>", "Cancelled", "Stopped when Velmora closed", "Downloading".
std::string outcome_text(const DownloadRecord& record);

} // namespace velmora::download
