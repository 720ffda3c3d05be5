/*
 * Carries page commands, downloads and second starts between the platform layer and the core's
 * state. start() comes first, since it fills the state and the download list that the rest works
 * on. A page call is checked, then run at once or queued as a file job; both ways end in
 * first_part, which hands over the opening part of the answer, and answer_part gives the later
 * ones by ticket. File jobs run one at a time, in the order of their calls.
 */
#include "app/app.h"

#include "commands/menu_actions.h"
#include "config/addresses.h"
#include "config/developer.h"
#include "config/identity.h"
#include "menu/menu_model.h"
#include "policy/access.h"
#include "runtime/log.h"
#include "storage/data_dir.h"
#include "storage/settings.h"
#include "storage/zoom.h"
#include "text/json_write.h"
#include "url/url.h"
#include "window/zoom.h"

#include <algorithm>
#include <chrono>

namespace velmora {
namespace {

// The origin of a document's address. The URL Standard gives addresses of non-special schemes
// an opaque origin; the web view treats one with a host (the local origin's) as the tuple of
// scheme, host and port, and so does this check.
std::optional<url::Origin> document_origin(std::string_view address) {
    auto parsed = url::parse(address);
    if (!parsed) return std::nullopt;
    url::Origin origin = parsed->origin();
    if (!origin.opaque) return origin;
    // What stays opaque here, such as an address with no host, gets no origin at all.
    if (parsed->is_special() || !parsed->host ||
        std::holds_alternative<url::EmptyHost>(*parsed->host))
        return std::nullopt;
    return url::Origin{false, parsed->scheme, parsed->host, parsed->port};
}

// Two addresses without an origin do not match, even when they are equal: about:blank against
// about:blank gives false.
bool same_origin(std::string_view a, std::string_view b) {
    auto x = document_origin(a), y = document_origin(b);
    return x && y && *x == *y;
}

// The origin of a document's address as text; "" (no origin's) when it has none.
std::string origin_text(std::string_view address) {
    auto origin = document_origin(address);
    return origin ? origin->serialize() : std::string();
}

// A command name as the page gave it, quoted and escaped, so that all of it shows in a
// rejection text: one with a NUL in it stays whole through the C strings on the way back.
std::string quoted(std::string_view name) {
    std::string out;
    append_json_string(out, name);
    return out;
}

// The refusal of a call whose document the window no longer shows.
std::unexpected<std::string> stale(std::string_view command) {
    return fail("stale page: " + quoted(command) +
                " was called from a document that the main window no longer shows");
}

} // namespace

// The order matters: settings, zoom and downloads load from the data directory, the menu needs the
// loaded scanner setting, and the zoom is restored once the window exists. The first failing step
// ends the start with its error.
Status App::start() {
    auto base = platform_.user_data_dir();
    if (!base) return fail(base.error());
    auto data_dir = make_data_dir(*base);
    if (!data_dir) return fail(data_dir.error());

    state_ = AppState{*data_dir, load_settings(*data_dir), load_zoom(*data_dir)};
    downloads_ = DownloadList::load(*data_dir);
    const config::Developer developer = config::read_developer();
    if (auto built = platform_.build_menu(menu::build_menu(developer, state_.settings.scanner));
        !built)
        return built;
    window_state_.emplace(state_.data_dir / window::WINDOW_STATE_FILE,
                          std::string(config::MAIN_WINDOW), state_, platform_);
    if (auto created = platform_.create_main_window(state_.data_dir); !created) return created;
    window::restore_zoom(state_, platform_);
    return {};
}

// The size is tested before any address is parsed, and the grant last, because it belongs to the
// command found by name.
Result<const commands::Command*> App::checked_command(const PageCall& call) const {
    const std::size_t size = call.document_url.size() + call.command.size() + call.args_json.size();
    if (size > MAX_PAGE_CALL_BYTES)
        return fail("page call too large: " + std::to_string(size) + " bytes, at most " +
                    std::to_string(MAX_PAGE_CALL_BYTES));
    // Origins are compared, not whole addresses, so a call from /a still passes while the window
    // shows /b of the same site.
    if (!same_origin(call.document_url, platform_.current_url())) return stale(call.command);
    const commands::Command* command = commands::find_command(call.command);
    if (!command) return fail("unrecognised command: " + quoted(call.command));
    if (!policy::page_may_call(command->grant, call.document_url))
        return fail(policy::refusal_text(call.command));
    return command;
}

// Calls `answered` once: here for a refusal or a direct command, from finish_file_job for a queued
// one.
void App::page_call(const PageCall& call, Answered answered) {
    auto command = checked_command(call);
    if (!command) {
        answered(fail(std::move(command).error()));
        return;
    }
    std::string origin = origin_text(call.document_url);
    if ((*command)->on_files) {
        // The job owns its copy of the arguments, since it outlives this call.
        file_jobs_.push_back(std::make_unique<FileJob>(*command, std::string(call.args_json),
                                                       std::move(origin), std::move(answered)));
        // A size of 1 means the queue was empty and nothing runs. With 2 or more, finish_file_job
        // starts this job in its turn.
        if (file_jobs_.size() == 1) start_file_job();
        return;
    }
    commands::Arguments args((*command)->name, call.args_json);
    commands::Context context{state_, platform_};
    answered(first_part((*command)->run(args, context), origin, call.command));
}

void App::start_file_job() {
    // The pointer stays good while the work runs: the job remains at the front of the queue until
    // finish_file_job takes it out, and later calls only append.
    FileJob* job = file_jobs_.front().get();
    // The work gets its own copy of the directory, so it reads nothing from state_.
    platform_.run_off_thread(
        [job, dir = state_.data_dir] {
            job->outcome = commands::run_on_files(*job->command, job->args_json, dir);
        },
        [this] { finish_file_job(); });
}

void App::finish_file_job() {
    // Taken out before the next start, because start_file_job runs whatever is at the front.
    std::unique_ptr<FileJob> job = std::move(file_jobs_.front());
    file_jobs_.pop_front();
    if (!file_jobs_.empty()) start_file_job();
    commands::Context context{state_, platform_};
    // Settling has the state and the platform at hand, which the work on files went without.
    Result<std::string> answer = commands::settle(std::move(*job->outcome), context);
    job->answered(first_part(std::move(answer), job->origin, job->command->name));
}

// Checks the origin again, since the window may have moved to another site while the command ran.
// A call from site A answered when the window shows B is stale, and what was kept for A is
// dropped.
Result<AnswerPart> App::first_part(Result<std::string> answer, const std::string& origin,
                                   std::string_view command) {
    answer_parts_.keep_only(origin_text(platform_.current_url()));
    if (!answer) return fail(std::move(answer).error());
    if (origin != origin_text(platform_.current_url())) return stale(command);
    return answer_parts_.first(std::move(*answer), origin);
}

// Answers of other origins are dropped before the checks, so even a refused request clears them.
Result<AnswerPart> App::answer_part(std::string_view document_url, std::uint64_t ticket) {
    answer_parts_.keep_only(origin_text(platform_.current_url()));
    if (document_url.size() > MAX_PAGE_CALL_BYTES)
        return fail("page call too large: " + std::to_string(document_url.size()) +
                    " bytes, at most " + std::to_string(MAX_PAGE_CALL_BYTES));
    if (!same_origin(document_url, platform_.current_url()))
        return fail("stale page: an answer part was asked for from a document that the main "
                    "window no longer shows");
    return answer_parts_.next(ticket, origin_text(document_url));
}

void App::menu_item(std::string_view id) {
    commands::handle_menu_event(id, state_, platform_);
}

// Returns the new record's id, or 0 when there is no list to add to.
std::uint64_t App::download_started(std::string_view name, std::string_view path) {
    if (!downloads_) return 0;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const std::uint64_t id =
        downloads_->add(name, path, std::chrono::duration_cast<std::chrono::seconds>(now).count());
    save_downloads();
    return id;
}

void App::download_ended(std::uint64_t id, DownloadOutcome outcome, std::uint64_t size,
                         std::string_view error, bool window_active) {
    // An id that is no longer listed, as after forget_download, is ignored.
    const DownloadRecord* record = downloads_ ? downloads_->find(id) : nullptr;
    if (!record) return;
    // Copied because the notice needs it after the list has been changed and saved.
    const std::string name = record->name;
    downloads_->end(id, outcome, size, error);
    save_downloads();
    if (outcome == DownloadOutcome::done && !window_active)
        log_failure(platform_, "the notice of a finished download",
                    platform_.show_notification("Download finished", name));
}

void App::forget_download(std::uint64_t id) {
    if (downloads_ && downloads_->remove(id)) save_downloads();
}

const std::vector<DownloadRecord>& App::downloads() const {
    // Gives the returned reference something to point to before the list is loaded.
    static const std::vector<DownloadRecord> none;
    return downloads_ ? downloads_->records() : none;
}

// Needs a loaded list, which the callers check. A failed save is kept as text and logged, and the
// next successful one clears it.
void App::save_downloads() {
    const Status saved = downloads_->save();
    downloads_unsaved_ = saved ? std::string() : saved.error();
    log_failure(platform_, "the download list's save", saved);
}

std::optional<App::CloseQuestion> App::close_question() const {
    const bool running = std::ranges::any_of(
        downloads(), [](const DownloadRecord& r) { return r.outcome == DownloadOutcome::running; });
    if (!running) return std::nullopt;
    return CloseQuestion{"A download is in progress. Quit anyway?",
                         "Quitting cancels it and removes what it has saved so far."};
}

// Focus is still tried when the un-minimise fails.
void App::second_start() {
    log_failure(platform_, "a second start's un-minimise", platform_.unminimize());
    log_failure(platform_, "a second start's focus", platform_.focus());
}

} // namespace velmora
