#include "commands/page_commands.h"

#include "config/identity.h"
#include "config/urls.h"
#include "guard/window_guard.h"
#include "runtime/save_notice.h"
#include "storage/catalog.h"
#include "text/ascii_json.h"
#include "text/clip.h"

#include <algorithm>
#include <array>

namespace velmora::commands {
namespace {

using policy::Grant;

constexpr std::size_t TITLE_LIMIT = 120;
constexpr std::size_t BODY_LIMIT = 300;

const std::string NULL_RESULT = "null";

// VERSION_TEXT is checked at configure time to be major.minor.patch, so it needs no escaping.
Result<std::string> app_version(Arguments&, Context&) {
    return "\"" + std::string(config::VERSION_TEXT) + "\"";
}

Result<std::string> scanner_mode(Arguments&, Context& context) {
    return context.state.settings.scanner ? "true" : "false";
}

Result<std::string> open_offline(Arguments&, Context& context) {
    if (auto navigated = guard::go_to(config::offline_url().href(), context.platform); !navigated)
        return fail(navigated.error());
    return NULL_RESULT;
}

FileOutcome cache_products(Arguments& args, const std::filesystem::path& data_dir) {
    auto items = args.products("items");
    if (!items) return {fail(items.error())};
    auto at = args.string("at");
    if (!at) return {fail(at.error())};
    // A refused call is answered to the page alone; only a save that failed tells the user.
    if (items->size() > MAX_OFFERED_PRODUCTS) return {fail("too many products")};
    if (auto saved = save_products(data_dir, *items, *at); !saved)
        return {fail(saved.error()), SavedFile::catalog};
    return {NULL_RESULT};
}

// The catalog as the file holds it, written in ASCII (text/ascii_json.h): the largest one
// crosses to the page in half the time, each part's hand-over holding the UI thread less.
FileOutcome cached_products(Arguments&, const std::filesystem::path& data_dir) {
    return {ascii_json(read_saved_json(data_dir))};
}

Result<std::string> notify(Arguments& args, Context& context) {
    auto title = args.string("title");
    if (!title) return fail(title.error());
    auto body = args.string("body");
    if (!body) return fail(body.error());
    if (auto shown =
            context.platform.show_notification(clip(*title, TITLE_LIMIT), clip(*body, BODY_LIMIT));
        !shown)
        return fail(shown.error());
    return NULL_RESULT;
}

// `cached_products`, the one command that hands the saved catalog to a page, is for the
// program's own pages only.
constexpr std::array<Command, 6> COMMANDS{{
    {"app_version", Grant::site, app_version},
    {"scanner_mode", Grant::site, scanner_mode},
    {"open_offline", Grant::site, open_offline},
    {"cache_products", Grant::site, nullptr, cache_products},
    {"cached_products", Grant::local, nullptr, cached_products},
    {"notify", Grant::site, notify},
}};

} // namespace

std::span<const Command> command_table() {
    return COMMANDS;
}

const Command* find_command(std::string_view name) {
    // The row lies in a constant with static storage, so the pointer stays valid as long as the
    // program runs.
    auto row = std::ranges::find(COMMANDS, name, &Command::name);
    return row == COMMANDS.end() ? nullptr : &*row;
}

// The row must have `on_files`: in rows such as "app_version" it is null, and calling through it
// would be undefined.
FileOutcome run_on_files(const Command& command, std::string_view args_json,
                         const std::filesystem::path& data_dir) {
    Arguments args(command.name, args_json);
    return command.on_files(args, data_dir);
}

Result<std::string> settle(FileOutcome outcome, Context& context) {
    if (outcome.unsaved && !outcome.answer)
        tell_failed_save(*outcome.unsaved, outcome.answer.error(), context.state, context.platform);
    // A member of a parameter is not moved from implicitly on return, so without the move the
    // answer, possibly a whole catalog, would be copied.
    return std::move(outcome.answer);
}

} // namespace velmora::commands
