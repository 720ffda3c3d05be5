/*
 * Keeps the list of downloads, newest first, in memory and turns it to and from the JSON text of
 * one file in the data directory. Loading reads that text, checks it record by record and fills
 * the list and its id counter. Adding, ending and removing then work on this state alone, and
 * nothing reaches the disk until save() writes the whole list again. A caller keeps the id that
 * add() returns and uses it to end, find or remove the record later.
 */
#include "storage/download_list.h"

#include "storage/file.h"
#include "text/clip.h"
#include "text/json_write.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <optional>

namespace velmora {
namespace {

// What one record may hold: a file name as file systems allow it, a path as Linux does, an
// error line. With MAX_DOWNLOAD_RECORDS of them the file stays under a megabyte.
constexpr std::size_t NAME_LIMIT = 255, PATH_LIMIT = 4096, ERROR_LIMIT = 300;
constexpr std::size_t FILE_LIMIT = 1024 * 1024;

// These words are the stored form of an outcome. Changing one makes records saved with the old
// word unreadable, and loading drops them.
constexpr std::array<std::pair<DownloadOutcome, std::string_view>, 5> OUTCOMES{{
    {DownloadOutcome::running, "running"},
    {DownloadOutcome::done, "done"},
    {DownloadOutcome::failed, "failed"},
    {DownloadOutcome::cancelled, "cancelled"},
    {DownloadOutcome::interrupted, "interrupted"},
}};

// Every outcome passed here needs a row in OUTCOMES, because the result of the search is
// dereferenced without a test for the end.
std::string_view outcome_text(DownloadOutcome outcome) {
    return std::ranges::find(OUTCOMES, outcome,
                             &std::pair<DownloadOutcome, std::string_view>::first)
        ->second;
}

std::optional<DownloadOutcome> outcome_of(std::string_view text) {
    auto found =
        std::ranges::find(OUTCOMES, text, &std::pair<DownloadOutcome, std::string_view>::second);
    if (found == OUTCOMES.end()) return std::nullopt;
    return found->first;
}

// Each get() yields an error code, and a nonzero one counts as true, so the first missing or
// mistyped member ends the chain and refuses the record. Id 0 is refused as well.
std::optional<DownloadRecord> record_from(simdjson::dom::element element) {
    simdjson::dom::object object;
    if (element.get_object().get(object)) return std::nullopt;
    DownloadRecord record;
    std::string_view name, path, outcome, error;
    std::int64_t started = 0;
    if (object["id"].get_uint64().get(record.id) || record.id == 0 ||
        object["name"].get_string().get(name) || object["path"].get_string().get(path) ||
        object["started"].get_int64().get(started) || object["outcome"].get_string().get(outcome))
        return std::nullopt;
    auto known = outcome_of(outcome);
    if (!known) return std::nullopt;
    // Optional members: absent is the default, mistyped is no record.
    if (simdjson::dom::element e; !object["size"].get(e) && e.get_uint64().get(record.size))
        return std::nullopt;
    if (simdjson::dom::element e; !object["error"].get(e) && e.get_string().get(error))
        return std::nullopt;
    // The limits are applied again on reading, since the file may hold longer texts than add() and
    // end() let through.
    record.name = clip(name, NAME_LIMIT);
    record.path = clip(path, PATH_LIMIT);
    record.error = clip(error, ERROR_LIMIT);
    record.started = started;
    record.outcome = *known;
    return record;
}

} // namespace

// A size of 0 and an empty error are left out, which record_from() accepts because both members
// are optional. The outcome goes in without escaping, as the words in the table need none.
std::string download_list_json(const std::vector<DownloadRecord>& records, std::uint64_t next_id) {
    std::string out = R"({"next":)" + std::to_string(next_id) + R"(,"downloads":[)";
    for (const DownloadRecord& r : records) {
        if (&r != records.data()) out += ',';
        out += R"({"id":)" + std::to_string(r.id) + R"(,"name":)";
        append_json_string(out, r.name);
        out += R"(,"path":)";
        append_json_string(out, r.path);
        out += R"(,"started":)";
        append_json_int(out, r.started);
        out += R"(,"outcome":")" + std::string(outcome_text(r.outcome)) + '"';
        if (r.size) out += R"(,"size":)" + std::to_string(r.size);
        if (!r.error.empty()) {
            out += R"(,"error":)";
            append_json_string(out, r.error);
        }
        out += '}';
    }
    out += "]}";
    return out;
}

// Only a broken document, a missing list or a mistyped "next" fails as a whole. A bad record is
// skipped and the others are kept.
Result<StoredDownloads> download_list_from_json(std::string_view json) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (auto err = parser.parse(json.data(), json.size()).get(root))
        return fail(simdjson::error_message(err));
    simdjson::dom::array list;
    if (root["downloads"].get_array().get(list)) return fail("downloads: not an array");
    StoredDownloads stored;
    // The next id is kept so that the id of a record removed from the list is not given again;
    // a file without it (or with one too small) continues after the highest id it holds.
    if (simdjson::dom::element e; !root["next"].get(e) && e.get_uint64().get(stored.next_id))
        return fail("next: not an unsigned integer");
    std::vector<DownloadRecord>& records = stored.records;
    for (simdjson::dom::element element : list) {
        // Counts the records kept, not the elements seen, so skipped ones take no place. With the
        // newest first, the oldest are cut.
        if (records.size() == MAX_DOWNLOAD_RECORDS) break;
        auto record = record_from(element);
        // Of two records with the same id the first one stays, so find(), end() and remove() deal
        // with a single match.
        const bool again = record && std::ranges::any_of(records, [&](const auto& r) {
                               return r.id == record->id;
                           });
        if (record && !again) records.push_back(std::move(*record));
    }
    // With ids 7 and 5, a stored next of 3 becomes 8, while a stored next of 12 stays 12.
    for (const DownloadRecord& record : records)
        stored.next_id = std::max(stored.next_id, record.id + 1);
    // An empty list with a next of 0 starts at 1, because record_from() refuses id 0.
    stored.next_id = std::max<std::uint64_t>(stored.next_id, 1);
    return stored;
}

// If the file cannot be read or parsed, the list is returned as constructed, without an error to
// the caller.
DownloadList DownloadList::load(std::filesystem::path data_dir) {
    DownloadList list(std::move(data_dir));
    auto text = read_file(list.data_dir_ / DOWNLOADS_FILE, FILE_LIMIT, simdjson::SIMDJSON_PADDING);
    if (!text) return list;
    auto stored = download_list_from_json(*text);
    if (!stored) return list;
    list.records_ = std::move(stored->records);
    list.next_id_ = stored->next_id;
    // A record still marked running was saved before its download ended. The change is made in
    // memory, and the file keeps the old word until the next save().
    for (DownloadRecord& record : list.records_)
        if (record.outcome == DownloadOutcome::running)
            record.outcome = DownloadOutcome::interrupted;
    return list;
}

// The pointer leads into the vector, so add() or remove() can invalidate it. Null means that no
// record has this id.
const DownloadRecord* DownloadList::find(std::uint64_t id) const {
    auto found = std::ranges::find(records_, id, &DownloadRecord::id);
    return found == records_.end() ? nullptr : &*found;
}

std::uint64_t DownloadList::add(std::string_view name, std::string_view path,
                                std::int64_t started) {
    const std::uint64_t id = next_id_++;
    records_.insert(records_.begin(), {id, clip(name, NAME_LIMIT), clip(path, PATH_LIMIT), started,
                                       DownloadOutcome::running, 0, ""});
    // The cut takes the last record, the oldest, even if it is still running; end() then returns
    // false for its id.
    if (records_.size() > MAX_DOWNLOAD_RECORDS) records_.resize(MAX_DOWNLOAD_RECORDS);
    return id;
}

// The present outcome is not looked at, so a second call for the same id overwrites the first.
bool DownloadList::end(std::uint64_t id, DownloadOutcome outcome, std::uint64_t size,
                       std::string_view error) {
    auto found = std::ranges::find(records_, id, &DownloadRecord::id);
    if (found == records_.end()) return false;
    found->outcome = outcome;
    found->size = size;
    found->error = clip(error, ERROR_LIMIT);
    return true;
}

bool DownloadList::remove(std::uint64_t id) {
    return std::erase_if(records_, [&](const DownloadRecord& r) { return r.id == id; }) > 0;
}

Status DownloadList::save() const {
    return replace_file(data_dir_ / DOWNLOADS_FILE, download_list_json(records_, next_id_));
}

} // namespace velmora
