/*
 * Tests the program's App from outside: it runs on a fake platform that records operations in a
 * log, and the tests compare that log, the answers to page calls and the files in a temporary data
 * directory. They go from start-up and its failures through downloads to page calls: who may call
 * what, how large a call may be, and how a large answer comes in parts. Failures are set in the
 * fake or caused by a file or folder put where the program wants to write. File work is queued in
 * the fake until it is told to run it, which makes the order checkable.
 */
#include "app/app.h"

#include "storage/catalog.h"
#include "storage/offered.h"
#include "support/fake_platform.h"
#include "support/page_call.h"
#include "support/temp_dir.h"
#include "text/ascii_json.h"
#include "text/json_write.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <tuple>

namespace velmora {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

using fake::Event;
using fake::FakePlatform;
using fake::Op;
using support::TempDir;

// The scanner check item of a built menu; nullptr when there is none.
const menu::Item* scanner_item(const menu::MenuModel& model) {
    // The result points into the model and holds just as long as that does.
    for (const auto& m : model.menus)
        for (const auto& item : m.items)
            if (item.id == menu::SCANNER_ID) return &item;
    return nullptr;
}

// A fresh user data folder per test, and the program on a recording platform.
class AppStart : public testing::Test {
protected:
    // app_ already exists when this runs, so App must ask for the folder in start() and not in its
    // constructor; the first test below changes it once more before starting.
    AppStart() { platform_.user_data = tmp_.path(); }
    fs::path data_dir() const { return tmp_.path() / "tech.velmora.desktop"; }
    // What the start page reads of scanner mode.
    Result<std::string> scanner_mode() {
        // Asked as the local page, so it works once start() has opened the main window there.
        return support::call_page(app_, platform_,
                                  {"velmora://app/index.html", "scanner_mode", "{}"});
    }

    // The order matters: app_ is made from platform_ and must go before it, and the folder goes
    // last.
    TempDir tmp_;
    FakePlatform platform_;
    App app_{platform_};
};

TEST_F(AppStart, FirstStartCreatesTheDataDirectoryWithItsParentsAndStartsWithScannerOff) {
    // Two levels are missing above the data directory, so creating the last folder alone would
    // fail.
    platform_.user_data = tmp_.path() / "missing" / "share";
    ASSERT_TRUE(app_.start());

    const fs::path dir = tmp_.path() / "missing" / "share" / "tech.velmora.desktop";
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(platform_.events(Op::create_main_window),
              (fake::EventLog{{Op::create_main_window, dir.string(), {}}}));
    EXPECT_EQ(scanner_mode(), Result<std::string>("false"));
    // The model is an optional and the item a pointer; both are checked before the next line reads
    // through them.
    ASSERT_TRUE(platform_.model && scanner_item(*platform_.model));
    EXPECT_FALSE(scanner_item(*platform_.model)->checked);
    // Nothing but the directory is written.
    EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(AppStart, TheMenuIsBuiltBeforeTheWindowOpensOnTheDataDirectory) {
    ASSERT_TRUE(app_.start());
    // The whole log is compared, so a plain start also sets no zoom and no check mark and tells
    // the user nothing.
    EXPECT_EQ(platform_.log, (fake::EventLog{{Op::build_menu, {}, {}},
                                             {Op::create_main_window, data_dir().string(), {}}}));
}

TEST_F(AppStart, AStoredScannerOnChecksTheItemAndIsLiveBeforeTheWindowExists) {
    fs::create_directories(data_dir());
    std::ofstream(data_dir() / "settings.json") << R"({"scanner":true})";
    ASSERT_TRUE(app_.start());

    EXPECT_TRUE(scanner_item(*platform_.model)->checked);
    EXPECT_EQ(scanner_mode(), Result<std::string>("true"));
    // The check mark was set at creation, not through the item afterwards.
    EXPECT_TRUE(platform_.events(Op::set_checked).empty());
}

TEST_F(AppStart, AKeptZoomLevelIsGivenToTheNewWindow) {
    fs::create_directories(data_dir());
    std::ofstream(data_dir() / "zoom.json") << R"({"level":1.25})";
    ASSERT_TRUE(app_.start());
    // The zoom belongs to the window, so it is set after the window's creation; the log holds it
    // as text.
    EXPECT_EQ(platform_.log, (fake::EventLog{{Op::build_menu, {}, {}},
                                             {Op::create_main_window, data_dir().string(), {}},
                                             {Op::set_zoom, "1.25", {}}}));
    // The level is live: Actual Size has a step to go back.
    app_.menu_item("zoom-reset");
    EXPECT_EQ(platform_.events(Op::set_zoom).back(), (fake::Event{Op::set_zoom, "1", {}}));
}

TEST_F(AppStart, ABadZoomFileStartsAtActualSizeAndIsLeftAsItIs) {
    fs::create_directories(data_dir());
    std::ofstream(data_dir() / "zoom.json") << R"({"level":40})";
    ASSERT_TRUE(app_.start());
    app_.menu_item("zoom-reset"); // at Actual Size already: nothing to do
    EXPECT_TRUE(platform_.events(Op::set_zoom).empty());
    // Neither the start nor the reset may write over a file whose level the program could not use.
    std::ifstream in(data_dir() / "zoom.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), R"({"level":40})");
}

// One way for start() to fail: either a platform operation is told to fail with the error text, or
// a file blocks the data directory and the error text is the directory's name, which the message
// must contain.
struct SetupFailure {
    const char* name;
    std::optional<Op> failing; // the platform operation told to fail
    bool file_in_the_way;      // instead: a file where the data directory belongs
    const char* error;         // the setup step's error contains this
    bool menu_built;
};

class AppStartFails : public AppStart, public testing::WithParamInterface<SetupFailure> {};

TEST_P(AppStartFails, WithThatErrorAndNoWindowAfterAFailureBeforeIt) {
    const auto& c = GetParam();
    // A plain file of that name makes the directory impossible to create.
    if (c.file_in_the_way) std::ofstream(data_dir()) << "x";
    if (c.failing) platform_.failures[*c.failing] = c.error;

    auto result = app_.start();
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find(c.error), std::string::npos) << result.error();
    EXPECT_EQ(platform_.model.has_value(), c.menu_built);
    EXPECT_FALSE(platform_.has_main());
    // When the window itself is the failing step its creation was tried, so the log may hold it.
    if (c.failing != Op::create_main_window) {
        EXPECT_TRUE(platform_.events(Op::create_main_window).empty());
    }
}

// The cases follow the order of start(): folder, directory, menu, window. The menu is there just
// for the last, which fails after it. GoogleTest makes the names part of the test names, so they
// keep to letters, digits and underscores and must differ.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppStartFails,
    testing::Values(
        SetupFailure{"no_data_folder", Op::user_data_dir, false, "no home", false},
        SetupFailure{"file_in_the_way", std::nullopt, true, "tech.velmora.desktop", false},
        SetupFailure{"menu_not_built", Op::build_menu, false, "no menu", false},
        SetupFailure{"window_not_created", Op::create_main_window, false, "no web view", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppStart, ASecondStartUnminimisesThenFocusesTheMainWindow) {
    ASSERT_TRUE(app_.start());
    platform_.log.clear();
    // A failed un-minimise must not keep the window from being focused; it goes to the debug log
    // alone.
    platform_.failures[Op::unminimize] = "gone";
    app_.second_start();
    EXPECT_EQ(platform_.log, (fake::EventLog{{Op::unminimize, {}, {}}, {Op::focus, {}, {}}}));
    EXPECT_EQ(platform_.debug_log,
              (std::vector<std::string>{"a second start's un-minimise: gone"}));
}

TEST_F(AppStart, ASecondStartWithoutAWindowDoesNothing) {
    // start() was not called, so there is no main window.
    app_.second_start();
    EXPECT_TRUE(platform_.log.empty());
}

TEST_F(AppStart, AFinishedDownloadIsToldOnlyWhileTheWindowIsAway) {
    ASSERT_TRUE(app_.start());
    platform_.log.clear();
    const auto seen = app_.download_started("invoice-1042.pdf", "/d/invoice-1042.pdf");
    const auto away = app_.download_started("invoice-1043.pdf", "/d/invoice-1043.pdf");
    const auto broken = app_.download_started("price-list.csv", "/d/price-list.csv");
    // Done with true gives no notice, and neither does a failure with false; the one ended last,
    // done with false, does.
    app_.download_ended(seen, DownloadOutcome::done, 10, "", true);
    app_.download_ended(broken, DownloadOutcome::failed, 0, "Connection reset", false);
    EXPECT_TRUE(platform_.log.empty());
    app_.download_ended(away, DownloadOutcome::done, 10, "", false);
    EXPECT_EQ(platform_.log,
              (fake::EventLog{{Op::notify, "Download finished", "invoice-1043.pdf"}}));
}

TEST_F(AppStart, TheDownloadListOutlivesARestart) {
    ASSERT_TRUE(app_.start());
    EXPECT_TRUE(app_.downloads().empty());
    const auto invoice = app_.download_started("invoice-1042.pdf", "/d/invoice-1042.pdf");
    const auto prices = app_.download_started("price-list.csv", "/d/price-list.csv");
    const auto gone = app_.download_started("old.csv", "/d/old.csv");
    app_.download_ended(invoice, DownloadOutcome::done, 48213, "", true);
    // A forgotten entry must not come back, even though its download had not ended.
    app_.forget_download(gone);

    FakePlatform next_platform;
    next_platform.user_data = tmp_.path();
    // app_ is still alive here, so what the next program reads was written as the changes came,
    // not when the first one ended.
    App next{next_platform};
    ASSERT_TRUE(next.start());
    // Newest first. The price list's download was not ended, so the next start finds it running
    // and calls it interrupted.
    ASSERT_EQ(next.downloads().size(), 2u);
    const DownloadRecord& newest = next.downloads()[0];
    const DownloadRecord& older = next.downloads()[1];
    EXPECT_EQ(std::tie(newest.id, newest.name, newest.path, newest.outcome),
              std::make_tuple(prices, "price-list.csv", "/d/price-list.csv",
                              DownloadOutcome::interrupted))
        << "still running when the program ended";
    EXPECT_EQ(std::tie(older.id, older.outcome, older.size),
              std::make_tuple(invoice, DownloadOutcome::done, 48213u));
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // Start times are whole seconds since the epoch; a minute's slack covers a slow run.
    EXPECT_LE(std::abs(older.started - now), 60) << "when it started";
    EXPECT_TRUE(next.downloads_unsaved().empty());
}

TEST_F(AppStart, ClosingAsksOnlyWhileADownloadRuns) {
    ASSERT_TRUE(app_.start());
    EXPECT_FALSE(app_.close_question());
    const auto first = app_.download_started("a.csv", "/d/a.csv");
    const auto second = app_.download_started("b.csv", "/d/b.csv");
    ASSERT_TRUE(app_.close_question());
    EXPECT_EQ(app_.close_question()->text, "A download is in progress. Quit anyway?");
    // With one of two ended the question stays, and in the same words: it gives no number of
    // downloads.
    app_.download_ended(first, DownloadOutcome::done, 1, "", true);
    ASSERT_TRUE(app_.close_question());
    EXPECT_EQ(app_.close_question()->text, "A download is in progress. Quit anyway?");
    app_.download_ended(second, DownloadOutcome::cancelled, 0, "", true);
    EXPECT_FALSE(app_.close_question());
}

TEST_F(AppStart, AListThatCannotBeWrittenTellsTheListWindowAndNoOneElse) {
    ASSERT_TRUE(app_.start());
    fs::create_directory(data_dir() / DOWNLOADS_FILE); // a folder where the file goes
    platform_.log.clear();
    const auto id = app_.download_started("a.csv", "/d/a.csv");
    EXPECT_NE(app_.downloads_unsaved().find("downloads.json"), std::string::npos)
        << app_.downloads_unsaved();
    EXPECT_EQ(app_.downloads().size(), 1u) << "the run keeps its list";
    // With the folder gone, the write at the download's end succeeds and clears the error.
    fs::remove(data_dir() / DOWNLOADS_FILE);
    app_.download_ended(id, DownloadOutcome::done, 1, "", true);
    EXPECT_TRUE(app_.downloads_unsaved().empty()) << "the next write went through";
    EXPECT_TRUE(platform_.log.empty());
}

// A page call with its expected outcome. The window's present address and the one the document
// reports may differ, and the call goes on to the other checks where both have the same origin.
struct Call {
    const char* name;
    const char* window_url;   // what the window shows now
    const char* document_url; // what the calling document reports
    // A string_view because some names hold a NUL, at which a plain C string would end.
    std::string_view command;
    const char* error_part; // the rejection contains this; nullptr: answered
};

class PageCallChecks : public AppStart, public testing::WithParamInterface<Call> {};

TEST_P(PageCallChecks, PassSenderThenNameThenPolicyBeforeTheCommandRuns) {
    const auto& c = GetParam();
    ASSERT_TRUE(app_.start());
    platform_.open_main(c.window_url);
    platform_.log.clear();

    // The same arguments go with each case: right for notify, and without items for
    // cache_products, which is the error expected there.
    auto answer = support::call_page(app_, platform_,
                                     {c.document_url, c.command, R"({"title":"t","body":"b"})"});
    if (!c.error_part) {
        ASSERT_TRUE(answer) << answer.error();
    } else {
        ASSERT_FALSE(answer);
        EXPECT_NE(answer.error().find(c.error_part), std::string::npos) << answer.error();
        EXPECT_TRUE(platform_.log.empty()) << "a refused command ran";
    }
}

// The expected text tells which check refused. "stale" is the sender check: window and document on
// different origins, or an address with no usable origin such as about:blank, even when both are
// alike. "unrecognised command" is the name check, exact in case and length. A bare command name
// is the policy: other.test passes the first two checks and still may not call notify. The
// cache_products case passes all three and is refused by the command itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageCallChecks,
    testing::Values(
        Call{"store_page", "https://store.test/workspace", "https://store.test/workspace", "notify",
             nullptr},
        Call{"local_page", "velmora://app/index.html", "velmora://app/index.html?offline",
             "cached_products", nullptr},
        Call{"document_left_for_another_origin", "velmora://app/index.html?offline",
             "https://store.test/workspace", "notify", "stale"},
        Call{"window_moved_on_to_another_site", "https://other.test/", "https://store.test/cart",
             "notify", "stale"},
        Call{"local_scheme_with_another_host", "velmora://app/index.html",
             "velmora://evil/index.html", "notify", "stale"},
        Call{"unparsable_document_address", "https://store.test/", "not a url", "notify", "stale"},
        Call{"opaque_origin", "about:blank", "about:blank", "notify", "stale"},
        Call{"store_page_asks_for_the_catalog", "https://store.test/cart",
             "https://store.test/cart", "cached_products", "cached_products"},
        Call{"store_page_saves_without_products", "https://store.test/products/p",
             "https://store.test/products/p", "cache_products",
             "cache_products: `items` is missing"},
        Call{"foreign_page", "https://other.test/", "https://other.test/", "notify", "notify"},
        Call{"name_in_other_case", "https://store.test/", "https://store.test/", "Notify",
             R"(unrecognised command: "Notify")"},
        Call{"no_command_of_the_program", "velmora://app/index.html", "velmora://app/index.html",
             "set_window_title", R"(unrecognised command: "set_window_title")"},
        // The whole name counts, and the rejection shows all of it.
        Call{"nul_after_a_name", "https://store.test/", "https://store.test/", "notify\0"sv,
             R"(unrecognised command: "notify\u0000")"},
        Call{"nul_and_a_granted_name_after_it", "https://store.test/", "https://store.test/",
             "app_version\0notify"sv, R"(unrecognised command: "app_version\u0000notify")"},
        Call{"nul_before_a_name", "velmora://app/index.html", "velmora://app/index.html",
             "\0cached_products"sv, "unrecognised command"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppStart, APageCallReachesTheCommandWithItsArguments) {
    ASSERT_TRUE(app_.start());
    platform_.open_main("https://store.test/workspace");
    platform_.log.clear();
    // The caller's path differs from the window's; the same origin is enough.
    auto answer = support::call_page(
        app_, platform_,
        {"https://store.test/cart", "notify", R"({"title":"Shipped","body":"b"})"});
    ASSERT_TRUE(answer) << answer.error();
    // A command with nothing to return answers JSON null.
    EXPECT_EQ(*answer, "null");
    EXPECT_EQ(platform_.log, (fake::EventLog{{Op::notify, "Shipped", "b"}}));
}

// A call of exactly MAX_PAGE_CALL_BYTES goes on to the other checks; one byte more is refused
// before them, whichever part of the call is large, and the text does not repeat the call.
struct SizeCase {
    const char* name;
    std::size_t address_extra, command_extra; // bytes added; the argument text fills the rest
};

class PageCallSize : public AppStart, public testing::WithParamInterface<SizeCase> {};

TEST_P(PageCallSize, IsCheckedFirst) {
    const auto& c = GetParam();
    ASSERT_TRUE(app_.start());
    const std::string window = "https://store.test/workspace";
    platform_.open_main(window);
    platform_.log.clear();
    // A long address stays the window's page (its query grows); a long name is no command.
    std::string address =
        c.address_extra ? window + "?" + std::string(c.address_extra, 'q') : window;
    // Lengthened, the name is no command, so that case must end at the name check and not at the
    // size check.
    std::string command = "notify" + std::string(c.command_extra, 'y');
    const std::string head = R"({"title":"t","body":")";
    // The filler makes the three parts add up to the limit; the 2 is for the closing quote and
    // brace. Not lengthened, the address has 28 bytes, the command 6 and the head 21, which with
    // the closing 2 makes 57, so the filler has MAX_PAGE_CALL_BYTES - 57 letters.
    std::string args =
        head +
        std::string(MAX_PAGE_CALL_BYTES - address.size() - command.size() - head.size() - 2, 'b') +
        R"("})";

    auto AT_LIMIT = support::call_page(app_, platform_, {address, command, args});
    if (c.command_extra == 0) {
        ASSERT_TRUE(AT_LIMIT) << AT_LIMIT.error().substr(0, 200);
        EXPECT_EQ(platform_.events(Op::notify).size(), 1u);
    } else {
        // Refused for its name, so it passed the size check; the first 22 characters are the fixed
        // part of the text.
        ASSERT_FALSE(AT_LIMIT);
        EXPECT_EQ(AT_LIMIT.error().substr(0, 22), "unrecognised command: ");
    }

    platform_.log.clear();
    (c.address_extra ? address : args).push_back('x');
    auto over = support::call_page(app_, platform_, {address, command, args});
    ASSERT_FALSE(over);
    // Where the added byte went to the arguments it spoils their JSON, yet the error names the
    // size, so that check comes first. The whole message is compared, which shows that none of the
    // call's text is in it.
    EXPECT_EQ(over.error(), "page call too large: " + std::to_string(MAX_PAGE_CALL_BYTES + 1) +
                                " bytes, at most " + std::to_string(MAX_PAGE_CALL_BYTES));
    EXPECT_TRUE(platform_.log.empty()) << "a call over the limit ran";
}

// Half the limit leaves the other half for the rest of the call, so the filler's length stays
// above zero.
INSTANTIATE_TEST_SUITE_P(Parts, PageCallSize,
                         testing::Values(SizeCase{"arguments", 0, 0},
                                         SizeCase{"address", MAX_PAGE_CALL_BYTES / 2, 0},
                                         SizeCase{"command", 0, MAX_PAGE_CALL_BYTES / 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the store's pages send at most: 20 products of 60 variants, every text at its clipping
// limit in four-byte characters, written as JSON.stringify writes it (1.1 MB).
std::string largest_batch() {
    // Counts code points, not bytes: text(3) has 12 bytes. Written in ASCII, such a character
    // becomes two escapes of six bytes each, 12 in place of 4, which is why the answer outgrows
    // the call.
    const auto text = [](std::size_t code_points) {
        std::string out;
        for (std::size_t i = 0; i < code_points; ++i)
            out += "\U0001F600"; // four bytes
        return out;
    };
    std::string args = R"({"items":[)";
    for (std::size_t p = 0; p < MAX_OFFERED_PRODUCTS; ++p) {
        // The number stands in front of the filling, so the slugs stay different at full length:
        // p1xx and p10x.
        std::string slug = "p" + std::to_string(p);
        slug.resize(MAX_SLUG_LENGTH, 'x');
        args += (p ? "," : "") + std::string(R"({"slug":)");
        append_json_string(args, slug);
        args += R"(,"name":")" + text(PRODUCT_NAME_LIMIT) + R"(","category":")" +
                text(CATEGORY_LIMIT) + R"(","variants":[)";
        for (std::size_t v = 0; v < MAX_VARIANTS; ++v) {
            // Filled up like the slug; the numbers start again in each product.
            std::string sku = "S" + std::to_string(v);
            sku.resize(MAX_SKU_LENGTH, 'K');
            args += (v ? "," : "") + std::string(R"({"sku":)");
            append_json_string(args, sku);
            args += R"(,"name":")" + text(VARIANT_NAME_LIMIT) +
                    R"(","base_price_cents":100000000,"stock":")" + text(STOCK_LIMIT) + R"("})";
        }
        args += "]}";
    }
    // AT_LIMIT is here the length limit of the "at" text, not the local result of that name in the
    // size test.
    return args + R"(],"at":")" + text(AT_LIMIT) + R"("})";
}

// The largest batch passes the size check.
TEST_F(AppStart, TheLargestProductBatchIsSaved) {
    ASSERT_TRUE(app_.start());
    platform_.open_main("https://store.test/products/p");
    const std::string args = largest_batch();
    auto answer = support::call_page(app_, platform_,
                                     {"https://store.test/products/p", "cache_products", args});
    ASSERT_TRUE(answer) << answer.error().substr(0, 200) << " (" << args.size() << " bytes)";
    // Read back from the disk: the answer alone would not show that the products were kept.
    EXPECT_EQ(read_saved(data_dir()).items.size(), MAX_OFFERED_PRODUCTS);
}

// Calls as the channel makes them, on a full catalog of 1.1 MB (2.6 MB written in ASCII, six
// parts) with the window on the saved-catalog page: first parts are collected as they are handed
// over.
class AnswerInParts : public AppStart {
protected:
    static constexpr const char* OFFLINE = "velmora://app/index.html?offline";
    const PageCall read_call{OFFLINE, "cached_products", "{}"};

    void SetUp() override {
        // Saved from the store's page and read from the local one, because the policy refuses
        // cached_products to the store's page.
        ASSERT_TRUE(app_.start());
        platform_.open_main("https://store.test/products/p");
        ASSERT_TRUE(support::call_page(
            app_, platform_, {"https://store.test/products/p", "cache_products", largest_batch()}));
        platform_.open_main(OFFLINE);
    }

    void start(const PageCall& call) {
        // Answers land in first in the order they come; for the file commands that is not before
        // finish_off_thread.
        app_.page_call(call, [this](Result<AnswerPart> part) { first.push_back(std::move(part)); });
    }

    // The whole text from a first part on, each next part asked for from `asker`; the rejection
    // of the first part that is refused.
    Result<std::string> joined(Result<AnswerPart> part, std::string_view asker = OFFLINE) {
        std::string text;
        // next is the ticket of the following part and 0 at the end. The member parts is not reset
        // here and counts on over several calls.
        for (;;) {
            if (!part) return fail(part.error());
            // Not an ASSERT, which returns without a value and so cannot stand in a function with
            // a result.
            EXPECT_LE(part->text.size(), ANSWER_PART_BYTES);
            text += part->text;
            ++parts;
            if (!part->next) return text;
            part = app_.answer_part(asker, part->next);
        }
    }

    std::vector<Result<AnswerPart>> first;
    int parts = 0;
};

TEST_F(AnswerInParts, TheCatalogIsReadOffTheUIThreadAndTwoCallsAtOnceEachGetAllOfIt) {
    const Result<std::string> whole = support::call_page(app_, platform_, read_call);
    ASSERT_TRUE(whole);
    start(read_call);
    start(read_call);
    EXPECT_TRUE(first.empty()) << "answered before the read was done";
    // Runs the queued work and returns how many pieces it ran.
    EXPECT_EQ(platform_.finish_off_thread(), 2u);
    ASSERT_EQ(first.size(), 2u);
    // Taken in turns: the second call's first part, then all of the first call's answer.
    Result<AnswerPart> second = std::move(first[1]);
    EXPECT_EQ(joined(std::move(first[0])), whole);
    // Checked before the second answer is joined, which counts on to 12.
    EXPECT_EQ(parts, 6);
    EXPECT_EQ(joined(std::move(second)), whole);
}

TEST_F(AnswerInParts, AReadThatEndsAfterTheWindowMovedOnIsRefusedAsStale) {
    start(read_call);
    // The sender was right when the call was made; the check is made again when the read ends.
    platform_.open_main("https://store.test/workspace");
    platform_.finish_off_thread();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_FALSE(first[0]);
    EXPECT_EQ(first[0].error(), "stale page: \"cached_products\" was called from a document that "
                                "the main window no longer shows");
}

// The rest of an answer is for the calling page alone, once each part, while the window shows
// it.
TEST_F(AnswerInParts, APartIsRefusedToAnotherOriginTwiceOrOnceTheWindowMovedOn) {
    start(read_call);
    platform_.finish_off_thread();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_TRUE(first[0]);
    const std::uint64_t ticket = first[0]->next;
    ASSERT_NE(ticket, 0u);
    const auto refusal = [&](std::string_view asker, std::uint64_t t) {
        auto part = app_.answer_part(asker, t);
        return part ? std::string("<given>") : part.error();
    };
    const std::string stale = "stale page: an answer part was asked for from a document that "
                              "the main window no longer shows";
    // Refused to another origin, the part stays kept: the right page still gets it below.
    EXPECT_EQ(refusal("https://store.test/workspace", ticket), stale);
    EXPECT_EQ(refusal("velmora://app/index.html", ticket + 1000),
              "no answer part " + std::to_string(ticket + 1000) + " is kept for this page");

    // Asked for without the ?offline query, which does not matter to the sender check.
    auto second = app_.answer_part("velmora://app/index.html", ticket);
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(refusal(OFFLINE, ticket),
              "no answer part " + std::to_string(ticket) + " is kept for this page")
        << "a part given twice";

    // The window moves on and back: what was kept for the page is gone.
    platform_.open_main("https://store.test/workspace");
    // Two different refusals for the same ticket: stale while the window is elsewhere, and not
    // kept once it is back, since moving away dropped the rest.
    EXPECT_EQ(refusal(OFFLINE, second->next), stale);
    platform_.open_main(OFFLINE);
    EXPECT_EQ(refusal(OFFLINE, second->next),
              "no answer part " + std::to_string(second->next) + " is kept for this page");
}

// Saves as the channel makes them: each saves one product of that slug.
class FileWork : public AnswerInParts {
protected:
    static constexpr const char* STORE = "https://store.test/products/p";

    // The "at" text takes the slug as well, so the saved file tells which save was written last.
    static std::string save_args(const std::string& slug) {
        return R"({"items":[{"slug":")" + slug + R"(","name":"Screen","category":"Screens",)" +
               R"("variants":[{"sku":"S-1","name":"Black","base_price_cents":1299,)" +
               R"("stock":"In stock"}]}],"at":")" + slug + R"("})";
    }
    void save(const std::string& slug) { start({STORE, "cache_products", save_args(slug)}); }
    // The first count slugs in file order. SetUp left a full catalog behind, so the older products
    // are cut off here.
    std::vector<std::string> saved_slugs(std::size_t count) const {
        std::vector<std::string> slugs;
        for (const auto& product : read_saved(data_dir()).items)
            if (slugs.size() < count) slugs.push_back(product.slug);
        return slugs;
    }
};

TEST_F(FileWork, TwoSavesRunOffTheUIThreadOneAfterTheOtherInTheOrderCalled) {
    platform_.open_main(STORE);
    save("first");
    save("second");
    EXPECT_TRUE(first.empty()) << "answered before the save was done";
    // The second save is held back and not yet handed to the platform, so one piece waits;
    // finish_off_thread then runs it too, as the 2 shows.
    EXPECT_EQ(platform_.off_thread_waiting(), 1u) << "the second save began before the first ended";
    EXPECT_EQ(platform_.finish_off_thread(), 2u);
    ASSERT_EQ(first.size(), 2u);
    for (const auto& answer : first)
        EXPECT_EQ(answer, (AnswerPart{"null", 0}));
    // Newest first: the second save put its product in front of the first's.
    EXPECT_EQ(saved_slugs(2), (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(read_saved(data_dir()).at, "second");
}

// The page moves on to the saved catalog while its save runs: the save is done all the same,
// its answer is refused as stale, and the read called after it sees what it saved.
TEST_F(FileWork, AReadCalledAfterASaveWaitsForItAndTheSavesLateAnswerIsStale) {
    platform_.open_main(STORE);
    save("new");
    platform_.open_main(OFFLINE);
    start(read_call);
    // The read is held behind the save although it was called from another page.
    EXPECT_EQ(platform_.off_thread_waiting(), 1u) << "the read began before the save ended";
    EXPECT_EQ(platform_.finish_off_thread(), 2u);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_FALSE(first[0]);
    EXPECT_EQ(first[0].error(), "stale page: \"cache_products\" was called from a document that "
                                "the main window no longer shows");
    // The refusal stops the answer, not the write.
    EXPECT_EQ(saved_slugs(1), (std::vector<std::string>{"new"}));
    EXPECT_EQ(joined(std::move(first[1])), ascii_json(read_saved_json(data_dir())));
}

// A save that fails off the UI thread answers with the save's error, as a direct call does,
// and the user is told once, on the UI thread.
TEST_F(FileWork, AFailedSaveAnswersItsErrorAndIsToldOnce) {
    // A folder where saved.json belongs: the rename over it fails, whoever runs the test.
    fs::remove(data_dir() / "saved.json");
    fs::create_directory(data_dir() / "saved.json");
    platform_.open_main(STORE);
    save("lost");
    EXPECT_TRUE(platform_.events(Op::notify).empty()) << "told before the save was done";
    platform_.finish_off_thread();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_FALSE(first[0]);
    const std::string error = first[0].error();
    EXPECT_EQ(error.substr(0, 7), "cannot ") << error;
    // The system's own text for a rename over a folder; it shows that the folder put there is what
    // made the save fail.
    EXPECT_NE(error.find(": Is a directory"), std::string::npos) << error;
    save("lost again");
    platform_.finish_off_thread();
    ASSERT_EQ(first.size(), 2u);
    ASSERT_FALSE(first[1]);
    // One notice for two failed saves, with the error of the first.
    EXPECT_EQ(
        platform_.events(Op::notify),
        (fake::EventLog{{Op::notify, "Velmora could not save the saved catalog: " + error, ""}}));
}

TEST_F(AppStart, AMenuItemActsOnTheProgramsState) {
    ASSERT_TRUE(app_.start());
    // Off before, since no settings were stored; the click turns it on.
    app_.menu_item("scanner");
    EXPECT_EQ(platform_.events(Op::set_checked),
              (fake::EventLog{{Op::set_checked, "scanner", "true"}}));
    // and a page now reads it
    EXPECT_EQ(scanner_mode(), Result<std::string>("true"));
}

} // namespace
} // namespace velmora
