#pragma once
// App: the program. It owns the running state, the menu model, the page commands and their
// access policy, and answers the events the shell delivers from its one event loop: the loop
// is ready, a page called a command, the user chose a menu item, the program was started again.
// The shell holds one App& and implements Platform (runtime/platform.h) for it.

#include "app/answer_parts.h"
#include "base/result.h"
#include "commands/page_commands.h"
#include "guard/print_guard.h"
#include "guard/window_guard.h"
#include "runtime/app_state.h"
#include "runtime/platform.h"
#include "storage/download_list.h"
#include "window/window_state_tracker.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The most a page-command call may carry: its document address, command name and argument
// text together, in bytes. The largest call the program's pages make, `cache_products` with 20
// products of 60 variants each and every text at its clipping limit, is about 1.1 MB written as
// JSON.stringify writes it (1.6 MB should every code point be an escaped lone surrogate); a
// larger call is refused before any of it is converted, so that no page can hold the UI thread.
inline constexpr std::size_t MAX_PAGE_CALL_BYTES = 4 << 20;

// What the process ends with, before the error, when the setup step fails.
inline constexpr std::string_view SETUP_FAILED = "Failed to setup app: ";

// One page-command call as the page-command channel receives it.
struct PageCall {
    // The address of the calling document, as that document itself reports it.
    std::string_view document_url;
    std::string_view command;
    std::string_view args_json;
};

class App {
public:
    explicit App(Platform& platform) : platform_(platform) {}
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The event loop is ready; no window exists yet. The setup step: data directory, settings,
    // developer profile, menu, then the main window. Writes nothing but the data directory.
    // Stops at the first error, which the shell ends the process with, after SETUP_FAILED.
    Status start();

    // A page command call from the main window's web view, as the page-command channel hands it
    // over. A call larger than MAX_PAGE_CALL_BYTES is refused first. Then it counts only from
    // the document the window shows now (same origin as its current address); the name, the
    // whole of it, must be one of the program's commands, and the access policy must let the
    // calling page use it; only then does the command run. Its JSON result or rejection text
    // comes in parts (app/answer_parts.h), the first one given to `answered` on the event loop,
    // at once or, for a command that works on files (a save or read of the saved catalog), once
    // that work is done off the UI thread.
    // File work runs one call at a time, in the order of the calls, so a read sees what the
    // saves called before it wrote and two saves never overlap. An answer that comes when the
    // window no longer shows the calling document's origin is refused as stale; the work itself
    // is done all the same.
    using Answered = std::move_only_function<void(Result<AnswerPart>)>;
    void page_call(const PageCall& call, Answered answered);
    // Whether file work is under way or waiting its turn. The shell runs the event loop on
    // until it is not before the program ends, so a save that began is never cut short.
    bool file_work_pending() const { return !file_jobs_.empty(); }
    // The next part of an answer, asked for from a document of the same origin as the call's,
    // which the main window still shows. Parts kept for another origin are dropped.
    Result<AnswerPart> answer_part(std::string_view document_url, std::uint64_t ticket);

    // The user chose the normal or check item with that id (commands/menu_actions.h).
    void menu_item(std::string_view id);

    // The program was started again: the main window is un-minimised and focused, nothing else.
    void second_start();

    // The main window's guard: the shell asks it of every navigation, answer, failed load,
    // new-window request, login prompt and download of the web view, and carries out its
    // decisions (guard/window_guard.h).
    guard::WindowGuard& window_guard() { return guard_; }
    // Which print dialogs show, the page's and File > Print...'s (guard/print_guard.h).
    guard::PrintGuard& print_guard() { return print_guard_; }
    // What the window-state facility keeps of the main window (window/window_state_tracker.h);
    // there from the setup step on, before the main window is created.
    window::WindowStateTracker& window_state() { return *window_state_; }
    // The downloads of the main window, kept in the download list (storage/download_list.h)
    // from one run to the next. A download got its file `path`, named `name`: it goes on the
    // list as running, under the id returned.
    std::uint64_t download_started(std::string_view name, std::string_view path);
    // How it ended: `size` bytes saved when done, or the error's text. One that ended well
    // while the window is not the active one is told by a notification "Download finished".
    void download_ended(std::uint64_t id, DownloadOutcome outcome, std::uint64_t size,
                        std::string_view error, bool window_active);
    // The user took the download off the list.
    void forget_download(std::uint64_t id);
    // The list, the newest first; empty before the setup step.
    const std::vector<DownloadRecord>& downloads() const;
    // Why the list could not be written the last time, or empty: the list window shows it.
    // A failed write of downloads.json tells no one else (only the user's settings and saved
    // catalog are worth a notification).
    const std::string& downloads_unsaved() const { return downloads_unsaved_; }
    // The question a close of the window asks before anything else, or none: while a download
    // runs, closing would cancel it.
    struct CloseQuestion {
        std::string_view text, detail;
    };
    std::optional<CloseQuestion> close_question() const;

private:
    // The command a call names, once the call has passed the checks of page_call.
    Result<const commands::Command*> checked_command(const PageCall& call) const;
    // An answer's first part, for a document of `origin` the window must still show.
    Result<AnswerPart> first_part(Result<std::string> answer, const std::string& origin,
                                  std::string_view command);

    // A call's work on files, waiting its turn or under way.
    struct FileJob {
        const commands::Command* command;
        std::string args_json;
        std::string origin;
        Answered answered;
        std::optional<commands::FileOutcome> outcome; // set off the UI thread
    };
    // Hands the first queued file job to a thread of the platform's.
    void start_file_job();
    // The first job is done: the next one starts, and the done one is answered.
    void finish_file_job();

    Platform& platform_;
    AppState state_;
    AnswerParts answer_parts_;
    guard::WindowGuard guard_;
    guard::PrintGuard print_guard_;
    std::optional<window::WindowStateTracker> window_state_;
    std::optional<DownloadList> downloads_; // loaded by the setup step
    std::string downloads_unsaved_;
    void save_downloads();
    // The first is under way; each job is owned here, so its address stays as others queue.
    std::deque<std::unique_ptr<FileJob>> file_jobs_;
};

} // namespace velmora
