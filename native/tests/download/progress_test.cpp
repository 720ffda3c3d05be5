/*
 * Pins down the texts shown for a download: sizes in decimal units, the time left, the line of a
 * running download and how a listed one ended. The running line joins sizes and time left, so its
 * cases lean on the rounding that the tables before it check separately. The elapsed seconds are
 * passed in as an argument, so no test has to wait.
 */
#include "download/progress.h"

#include <gtest/gtest.h>

namespace velmora::download {
namespace {

TEST(DownloadProgress, SizesInDecimalUnits) {
    // The unit is chosen after rounding to one decimal: 999'949 is 999.9 kB, but 999'950 would
    // round to 1000.0 kB and so becomes 1.0 MB. TB is the last unit, so 5'000'000'000'000'000 just
    // gets more digits.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1.0 kB"},
        {12'345, "12.3 kB"},
        {999'949, "999.9 kB"},
        {999'950, "1.0 MB"},
        {1'200'000, "1.2 MB"},
        {10'485'760, "10.5 MB"},
        {3'400'000'000, "3.4 GB"},
        {5'000'000'000'000'000, "5000.0 TB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(size_text(bytes), text) << bytes;
}

TEST(DownloadProgress, TimeLeftAtTheAverageRate) {
    struct Case {
        std::uint64_t received, total;
        double elapsed;
        std::optional<std::uint64_t> left;
    };
    const Case cases[] = {
        {1'000'000, 10'000'000, 2, 18},     // 500 kB/s, 9 MB to go
        {1'000'000, 10'000'001, 2, 19},     // a part of a second counts as one
        {0, 10'000'000, 5, std::nullopt},   // nothing yet: no rate
        {5'000, 10'000, 0.5, std::nullopt}, // under a second: too soon to say
        {5'000, 0, 10, std::nullopt},       // the server gave no size
        {10'000, 10'000, 10, std::nullopt}, // all there
        {12'000, 10'000, 10, std::nullopt}, // more than announced
    };
    for (const Case& c : cases)
        EXPECT_EQ(seconds_left(c.received, c.total, c.elapsed), c.left)
            << c.received << " of " << c.total << " after " << c.elapsed;
}

TEST(DownloadProgress, TimeLeftInWords) {
    // From 60 seconds on the time is rounded up to whole minutes, then to hours: 3541 seconds make
    // 60 minutes, which reads as 1 hour.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 seconds left"}, {1, "1 second left"},   {59, "59 seconds left"},
        {60, "1 minute left"}, {61, "2 minutes left"}, {3540, "59 minutes left"},
        {3541, "1 hour left"}, {3600, "1 hour left"},  {3601, "2 hours left"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(time_left_text(seconds), text) << seconds;
}

TEST(DownloadProgress, RunningLine) {
    // 1.2 MB in 2 seconds is 600 kB/s; the 9.3 MB to go take 15.5 seconds, rounded up to 16.
    EXPECT_EQ(running_text(1'200'000, 10'500'000, 2), "1.2 MB of 10.5 MB, 16 seconds left");
    EXPECT_EQ(running_text(1'200'000, 10'500'000, 0.2), "1.2 MB of 10.5 MB");
    EXPECT_EQ(running_text(1'200'000, 0, 2), "1.2 MB");
}

TEST(DownloadProgress, HowAListedDownloadEnded) {
    // A failure without a message drops the colon as well as the text after it.
    const std::pair<DownloadRecord, const char*> cases[] = {
        {{1, "a", "/d/a", 0, DownloadOutcome::running, 0, ""}, "Downloading"},
        {{1, "a", "/d/a", 0, DownloadOutcome::done, 48213, ""}, "Done, 48.2 kB"},
        {{1, "a", "/d/a", 0, DownloadOutcome::failed, 0, "Connection reset"},
         "Failed: Connection reset"},
        {{1, "a", "/d/a", 0, DownloadOutcome::failed, 0, ""}, "Failed"},
        {{1, "a", "/d/a", 0, DownloadOutcome::cancelled, 0, ""}, "Cancelled"},
        {{1, "a", "/d/a", 0, DownloadOutcome::interrupted, 0, ""}, "Stopped when Velmora closed"},
    };
    for (const auto& [record, text] : cases)
        EXPECT_EQ(outcome_text(record), text);
}

} // namespace
} // namespace velmora::download
