#pragma once
// downloads.json: the downloads of earlier runs and of this one, the newest first: each one's
// file name, where it went, when it started and how it ended. The list is changed in memory and
// written whole with save(), durably and 0600 like every file of the program (storage/file.h);
// it keeps the newest MAX_DOWNLOAD_RECORDS.

#include "base/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class DownloadOutcome {
    running,
    done,
    failed,
    cancelled,
    interrupted, // the program ended while it ran
};

struct DownloadRecord {
    std::uint64_t id = 0;     // unique in the list, never used again
    std::string name;         // the file's name
    std::string path;         // where it went: the whole path of the file
    std::int64_t started = 0; // seconds since 1970-01-01 UTC
    DownloadOutcome outcome = DownloadOutcome::running;
    std::uint64_t size = 0; // the bytes saved, once done
    std::string error;      // why it failed
    bool operator==(const DownloadRecord&) const = default;
};

inline constexpr std::size_t MAX_DOWNLOAD_RECORDS = 100;
inline constexpr std::string_view DOWNLOADS_FILE = "downloads.json";

class DownloadList {
public:
    // The list kept in `data_dir`. A missing or unusable file is an empty list; a record that
    // is no download's (a member missing or mistyped) is left out. A download that was running
    // when the program ended reads as interrupted.
    static DownloadList load(std::filesystem::path data_dir);

    // Newest first.
    const std::vector<DownloadRecord>& records() const { return records_; }
    const DownloadRecord* find(std::uint64_t id) const;

    // A download that starts, in front; the oldest records beyond the limit go. Its id.
    std::uint64_t add(std::string_view name, std::string_view path, std::int64_t started);
    // How the download ended; false when the list holds no such download.
    bool end(std::uint64_t id, DownloadOutcome outcome, std::uint64_t size,
             std::string_view error = {});
    // Forgets the download; false when the list holds no such download.
    bool remove(std::uint64_t id);

    // Writes the list to downloads.json.
    Status save() const;

private:
    explicit DownloadList(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

    std::filesystem::path data_dir_;
    std::vector<DownloadRecord> records_;
    std::uint64_t next_id_ = 1;
};

// What downloads.json holds: the records, and the id the next download gets.
struct StoredDownloads {
    std::vector<DownloadRecord> records;
    std::uint64_t next_id = 1;
};

// The file's text, and what such a text holds.
std::string download_list_json(const std::vector<DownloadRecord>& records, std::uint64_t next_id);
Result<StoredDownloads> download_list_from_json(std::string_view json);

} // namespace velmora
