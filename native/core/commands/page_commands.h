#pragma once
// The program's page commands, in one table: each row is the name pages call, the pages the
// command is granted to, and the function that converts its arguments and runs it.
// App (app/app.h) looks a call up here, asks the access policy with the row's grant, and runs
// the row's function. To add a command, add a row and its function in page_commands.cpp.

#include "base/result.h"
#include "commands/arguments.h"
#include "policy/access.h"
#include "runtime/app_state.h"
#include "runtime/platform.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::commands {

// What a command may use.
struct Context {
    AppState& state;
    Platform& platform; // the calling window is the main window
};

// What a command's work on files gives back: the answer, and the file it failed to save, if
// it did, which the user is then told of (runtime/save_notice.h).
struct FileOutcome {
    Result<std::string> answer;
    std::optional<SavedFile> unsaved = std::nullopt;
};

struct Command {
    std::string_view name; // as pages call it, matched exactly, case-sensitive
    policy::Grant grant;
    // Converts the arguments it needs, in order, then does the work: the JSON text of the
    // result ("null" when the command has none), or the error text the page's call rejects
    // with, unchanged. An argument error fails the call before anything is done.
    Result<std::string> (*run)(Arguments& args, Context& context);
    // For a command whose work touches nothing but files of the data directory: that work
    // instead of `run`, its arguments' conversion included. The program does it off the UI
    // thread, one such command at a time in the order they were called (app/app.h), so that a
    // long read or save holds up nothing else and each sees the files as the calls before it
    // left them.
    FileOutcome (*on_files)(Arguments& args, const std::filesystem::path& data_dir) = nullptr;
};

std::span<const Command> command_table();

// The row of that name, or nullptr when the name is no command of the program.
const Command* find_command(std::string_view name);

// A command's `on_files` work on the arguments' JSON text; it may run on any thread.
FileOutcome run_on_files(const Command& command, std::string_view args_json,
                         const std::filesystem::path& data_dir);

// The answer of file work, back on the UI thread: a failed save is told to the user first.
Result<std::string> settle(FileOutcome outcome, Context& context);

} // namespace velmora::commands
