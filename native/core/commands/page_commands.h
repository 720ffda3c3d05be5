#pragma once
// The program's page commands, in one table: each row is the name pages call, the pages the
// command is granted to, and the function that converts its arguments and runs it.
// App (app/app.h) looks a call up here, asks the access policy with the row's grant, and runs
// the row's function. To add a command, add a row and its function in page_commands.cpp.

#include "app/app_state.h"
#include "app/platform.h"
#include "base/result.h"
#include "commands/arguments.h"
#include "policy/access.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace velmora::commands {

// What a command may use.
struct Context {
    AppState& state;
    Platform& platform; // the calling window is the main window
};

struct Command {
    std::string_view name; // as pages call it, matched exactly, case-sensitive
    policy::Grant grant;
    // Converts the arguments it needs, in order, then does the work: the JSON text of the
    // result ("null" when the command has none), or the error text the page's call rejects
    // with, unchanged. An argument error fails the call before anything is done.
    Result<std::string> (*run)(Arguments& args, Context& context);
    // For a command that takes no arguments and reads only files of the data directory, that
    // read instead of `run`: the program does it off the UI thread, so that a long read holds
    // up nothing else.
    Result<std::string> (*read)(const std::filesystem::path& data_dir) = nullptr;
};

std::span<const Command> command_table();

// The row of that name, or nullptr when the name is no command of the program.
const Command* find_command(std::string_view name);

// Runs a command here and now, by its `run` or its `read`.
Result<std::string> run_now(const Command& command, Arguments& args, Context& context);

} // namespace velmora::commands
