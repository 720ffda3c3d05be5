// One page-command call through the whole core path, App::page_call, as the channel makes it
// over: the caller's address, the command name and the arguments' JSON text, one input split at
// its first two line feeds (a name may hold any other byte, NUL included). Each call is made
// twice, with the main window on a store page and on the local page. What must hold whatever
// arrives: a name that is not a whole command name is refused and reaches nothing; a store page
// never gets the saved catalog; an answer is JSON; a notification's texts are clipped; the
// window only ever goes to the offline page; nothing is handed to another program.

#include "app/app.h"
#include "commands/page_commands.h"
#include "config/addresses.h"
#include "config/site.h"
#include "config/urls.h"
#include "storage_fuzz_support.h"
#include "support/fake_platform.h"
#include "support/page_call.h"

#include <simdjson.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace velmora;

struct Program {
    fake::FakePlatform platform;
    App app{platform};
    Program() {
        platform.user_data = fuzz::data_dir();
        fuzz::check(app.start().has_value(), "the setup step");
    }
};

// The part of `rest` up to the next line feed, which is dropped; all of it when there is none.
std::string_view take_line(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return line;
}

void check_call(Program& program, std::string_view window_url, const PageCall& call) {
    auto& platform = program.platform;
    platform.open_main(std::string(window_url));
    platform.log.clear();
    const Result<std::string> answer = support::call_page(program.app, platform, call);

    const commands::Command* command = commands::find_command(call.command);
    if (!command) {
        fuzz::check(!answer, "a name that is no command is refused");
        fuzz::check(platform.log.empty(), "a name that is no command reaches nothing");
    }
    if (command && command->grant == policy::Grant::local && window_url.starts_with(config::SITE))
        fuzz::check(!answer, "a store page never gets a local page's command");
    if (answer) {
        simdjson::dom::parser parser;
        simdjson::dom::element element;
        fuzz::check(parser.parse(*answer).get(element) == simdjson::SUCCESS, "the answer is JSON");
    }
    for (const fake::Event& event : platform.log) {
        switch (event.op) {
        case fake::Op::notify: // clipped to 120 and 300 code points
            fuzz::check(fuzz::code_points(event.text) <= 120 && !fuzz::has_control(event.text),
                        "the title is clipped");
            fuzz::check(fuzz::code_points(event.detail) <= 300 && !fuzz::has_control(event.detail),
                        "the body is clipped");
            break;
        case fake::Op::navigate:
            fuzz::check(event.text == config::offline_url().href(),
                        "a command navigates only to the offline page");
            break;
        default:
            fuzz::check(false, "a command asks the platform for nothing else");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Program program;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view address = take_line(rest);
    const std::string_view command = take_line(rest);
    const PageCall call{address, command, rest};
    static const std::string store_page = std::string(config::SITE) + "/workspace";
    check_call(program, store_page, call);
    check_call(program, config::START_ADDRESS, call);
    return 0;
}
