/*
 * Replays timed sequences of clicks, print requests and closed dialogs against a fresh PrintGuard
 * and compares its answers. The guard gets the time from its caller, so the cases need no waiting.
 * An open dialog blocks further requests. A cancelled one starts a pause for the page's own
 * requests, which a recent click gets past and a printed dialog ends, while a request from the
 * menu shows in spite of it.
 */
#include "guard/print_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::guard {
namespace {

// One step of what happens around print dialogs, at a time in milliseconds.
struct Step {
    enum class Kind { input, page, menu, printed, cancelled } kind;
    // Times rise within a case, as the guard takes each one for the current time.
    std::int64_t at;
};
using K = Step::Kind;

struct PrintCase {
    const char* name;
    std::vector<Step> steps;
    // Input and closing steps give no answer, so this list can be shorter than the steps.
    std::vector<PrintAnswer> answers; // one per request, in order
};

class PrintLimits : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PrintLimits, AnswerEachRequest) {
    PrintGuard guard;
    std::vector<PrintAnswer> answers;
    for (const Step& step : GetParam().steps) {
        switch (step.kind) {
        case K::input:
            guard.user_input(step.at);
            break;
        case K::page:
        case K::menu:
            answers.push_back(guard.request(
                {.from = step.kind == K::menu ? PrintRequest::From::menu : PrintRequest::From::page,
                 .now_ms = step.at}));
            break;
        case K::printed:
        case K::cancelled:
            // A dialog that was shown counts as open until this call; without it the guard would
            // drop the requests that follow.
            guard.closed(step.kind == K::printed, step.at);
            break;
        }
    }
    EXPECT_EQ(answers, GetParam().answers);
}

constexpr auto SHOW = PrintAnswer::show;
constexpr auto DROP = PrintAnswer::drop;

// The pause counts from the cancel: after one at 1000, a request at 1000 + PRINT_PAUSE_MS - 1 is
// dropped and one a millisecond later shows, so the dropped requests in between do not extend it.
// A click is spent by the print it lets through: the click at 2000 serves the request at 2100, and
// the request at 2600 is dropped.
INSTANTIATE_TEST_SUITE_P(
    Requests, PrintLimits,
    ::testing::Values(
        PrintCase{"APagesFirstPrintShows", {{K::page, 0}}, {SHOW}},
        PrintCase{"OneAtATime", {{K::page, 0}, {K::page, 300}, {K::menu, 600}}, {SHOW, DROP, DROP}},
        PrintCase{"AClickDoesNotOpenASecondAtOnce",
                  {{K::page, 0}, {K::input, 100}, {K::page, 200}},
                  {SHOW, DROP}},
        // setInterval(print, 300) after a cancel: nothing until the pause is over.
        PrintCase{"ALoopAfterACancelIsDropped",
                  {{K::page, 0},
                   {K::cancelled, 1000},
                   {K::page, 1300},
                   {K::page, 1600},
                   {K::page, 1000 + PRINT_PAUSE_MS - 1},
                   {K::page, 1000 + PRINT_PAUSE_MS}},
                  {SHOW, DROP, DROP, DROP, SHOW}},
        PrintCase{"AClickedPrintAfterACancelShows",
                  {{K::page, 0}, {K::cancelled, 1000}, {K::input, 2000}, {K::page, 2100}},
                  {SHOW, SHOW}},
        PrintCase{"AClickLetsOnePrintThrough",
                  {{K::page, 0},
                   {K::cancelled, 1000},
                   {K::input, 2000},
                   {K::page, 2100},
                   {K::cancelled, 2500},
                   {K::page, 2600}},
                  {SHOW, SHOW, DROP}},
        PrintCase{"AClickTooLongAgoCountsForNothing",
                  {{K::page, 0},
                   {K::cancelled, 1000},
                   {K::input, 2000},
                   {K::page, 2000 + PRINT_ACTIVATION_MS + 1}},
                  {SHOW, DROP}},
        PrintCase{"APrintedDialogEndsThePause",
                  {{K::page, 0},
                   {K::cancelled, 1000},
                   {K::menu, 2000},
                   {K::printed, 3000},
                   {K::page, 3100}},
                  {SHOW, SHOW, SHOW}},
        PrintCase{"TheMenuAlwaysShowsAfterACancel",
                  {{K::page, 0}, {K::cancelled, 1000}, {K::menu, 1100}},
                  {SHOW, SHOW}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora::guard
