/*
 * Calls the page commands by name with raw JSON argument text, then checks the JSON or error text
 * they answer, the calls recorded by the fake platform, and the saved.json left on disk. The
 * fixture's call() finds a command and runs it by the route it declares; ok() and error() flatten
 * the outcome to a plain string, so a wrong outcome shows as a readable mismatch. Settings, data
 * directory and platform log start fresh for each test but carry over between the calls inside
 * one, which lets a test save first and read back later.
 */
#include "commands/page_commands.h"

#include "../support/fake_platform.h"
#include "../support/temp_dir.h"
#include "config/site.h"
#include "config/urls.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace velmora::commands {
namespace {

namespace fs = std::filesystem;
using fake::Event;
using fake::FakePlatform;
using fake::Op;

// The slug is spliced in without escaping, so pass only text that needs none in JSON. Without a
// category the key is left out altogether rather than set to null.
std::string product_json(const std::string& slug, bool with_category = true) {
    return R"({"slug":")" + slug + R"(","name":"Screen )" + slug + R"(",)" +
           (with_category ? R"("category":"Screens",)" : "") +
           R"("variants":[{"sku":"SCR-1","name":"Black","base_price_cents":1299,"stock":"In stock"}]})";
}

// Slugs run from p-first to p-(first + count - 1): items_json(21, 100) gives p-100 to p-120, none
// of which clash with the p-0 to p-2 of items_json(3). A count of 0 gives an empty array.
std::string items_json(int count, int first = 0) {
    std::string out = "[";
    for (int i = 0; i < count; ++i)
        out += (i ? "," : "") + product_json("p-" + std::to_string(first + i));
    return out + "]";
}

// Reads in binary so that comparisons are byte for byte. A file that can't be opened reads as an
// empty string, so a caller that needs the file to exist must check for that itself.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fresh data directory per test, the state lent to commands, and a recording platform with
// the main window on a store page.
class PageCommands : public testing::Test {
protected:
    // Several tests compare the whole log afterwards, so opening the window must not leave an
    // event in it.
    PageCommands() { platform_.open_main(std::string(config::SITE) + "/workspace"); }

    // The command's answer; nullopt when the name is no command.
    std::optional<Result<std::string>> call(std::string_view name, std::string_view args = "{}") {
        const Command* command = find_command(name);
        if (!command) return std::nullopt;
        Context context{state_, platform_};
        // As App runs it: a command's file work, then what the UI thread makes of its outcome.
        if (command->on_files)
            return settle(run_on_files(*command, args, state_.data_dir), context);
        Arguments arguments(command->name, args);
        return command->run(arguments, context);
    }

    // The JSON result of a call that must succeed.
    std::string ok(std::string_view name, std::string_view args = "{}") {
        // The answer has two layers, an optional around a Result, and both must be checked before
        // **answer. Failures come back in angle brackets, which no JSON value starts with, so they
        // can't equal an expected result.
        auto answer = call(name, args);
        if (!answer) return "<unrecognised>";
        if (!*answer) return "<error: " + answer->error() + ">";
        return **answer;
    }

    // The error text of a call that must fail.
    std::string error(std::string_view name, std::string_view args) {
        // The mirror of ok(): an unexpected success is returned as bracketed text, which matches
        // no expected error or prefix.
        auto answer = call(name, args);
        if (!answer) return "<unrecognised>";
        if (*answer) return "<ok: " + **answer + ">";
        return answer->error();
    }

    // Lists the slugs in the order the page would receive them, because it asks cached_products
    // instead of reading the file. They are copied into strings since the parsed strings belong to
    // the parser, which ends with this function.
    std::vector<std::string> saved_slugs() {
        simdjson::dom::parser parser;
        std::vector<std::string> slugs;
        auto text = ok("cached_products");
        simdjson::dom::element root = parser.parse(text);
        for (auto item : root["items"].get_array())
            slugs.emplace_back(item["slug"].get_string().value());
        return slugs;
    }

    // Declared first because state_ is built from its path; members are destroyed in reverse, so
    // the directory also outlives the state and the platform.
    support::TempDir dir_;
    AppState state_{dir_.path(), {}};
    FakePlatform platform_;
};

// Even text that isn't JSON must get the normal answer, so parsing the arguments can't be a
// condition for running a command that reads none.
TEST_F(PageCommands, AppVersionIgnoresWhateverArgumentsCome) {
    for (const char* args : {"{}", R"({"x":[1,2]})", "null", "not json"})
        EXPECT_EQ(ok("app_version", args), "\"1.0.0\"") << args;
}

// The flag is changed directly in the state between two calls, so an answer remembered from the
// first would fail the second.
TEST_F(PageCommands, ScannerModeReadsTheLiveFlag) {
    EXPECT_EQ(ok("scanner_mode"), "false");
    state_.settings.scanner = true;
    EXPECT_EQ(ok("scanner_mode"), "true");
}

class UnrecognisedName : public PageCommands, public testing::WithParamInterface<const char*> {};

TEST_P(UnrecognisedName, IsNoCommand) {
    EXPECT_EQ(find_command(GetParam()), nullptr);
}

// Near misses that pin an exact lookup: other letter case, a letter short at either end (which a
// prefix or suffix match would accept), a trailing blank and the empty name.
INSTANTIATE_TEST_SUITE_P(Names, UnrecognisedName,
                         testing::Values("App_version", "NOTIFY", "Open_Offline", "app_versio",
                                         "otify", "cached_product", "scanner_mode ", "",
                                         "notification.notify", "set_window_title",
                                         "request_notification_permission", "open_url", "listen"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in a test
                             // name. The prefix keeps the empty parameter from giving an empty
                             // name, and "scanner_mode " becomes n_scanner_mode_.
                             std::string name = "n_";
                             for (char ch : std::string(info.param))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// Shared by the argument suites of cache_products and notify. Only the first treats an empty
// detail as a request for an exact match; in the second it would match anything.
struct ArgumentCase {
    const char* name;
    std::string args;
    std::string error_prefix; // the whole text when `detail` is empty
    std::string detail;       // a part of the rest that names what was wrong
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name where it
// would otherwise dump the bytes of the struct.
void PrintTo(const ArgumentCase& c, std::ostream* out) {
    *out << c.name;
}

// Both prefixes end with a blank, so a case can append the rest of the sentence to get the whole
// text.
const std::string ITEMS_ERROR = "cache_products: `items` ";
const std::string AT_ERROR = "cache_products: `at` ";

class CacheProductsArguments : public PageCommands,
                               public testing::WithParamInterface<ArgumentCase> {};

TEST_P(CacheProductsArguments, FailTheWholeCallAndSaveNothing) {
    const auto& c = GetParam();
    const auto text = error("cache_products", c.args);
    // An exact comparison where the whole text is fixed. Otherwise the search starts past the
    // prefix, so that words in the prefix can't satisfy it.
    if (c.detail.empty()) {
        EXPECT_EQ(text, c.error_prefix);
    } else {
        EXPECT_TRUE(text.starts_with(c.error_prefix)) << text;
        EXPECT_NE(text.find(c.detail, c.error_prefix.size()), std::string::npos) << text;
    }
    // The directory starts empty, so the mere presence of the file would show that something was
    // saved.
    EXPECT_FALSE(fs::exists(dir_ / "saved.json"));
}

// Items are counted from 0: in product_without_category the second product is at fault, reported
// as item 1, and the valid first one must not be saved either. When both arguments are missing,
// `items` is the one named.
INSTANTIATE_TEST_SUITE_P(
    Cases, CacheProductsArguments,
    testing::Values(
        ArgumentCase{"items_missing", R"({"at":"2026-01-01T00:00:00Z"})",
                     ITEMS_ERROR + "is missing", ""},
        ArgumentCase{"items_null", R"({"items":null,"at":"t"})", ITEMS_ERROR, "null"},
        ArgumentCase{"items_an_object", R"({"items":{},"at":"t"})", ITEMS_ERROR, "object"},
        ArgumentCase{"product_without_category",
                     R"({"items":[)" + product_json("a") + "," + product_json("b", false) +
                         R"(],"at":"t"})",
                     ITEMS_ERROR, "item 1: category"},
        ArgumentCase{
            "price_with_fraction",
            R"({"items":[{"slug":"a","name":"n","category":"c","variants":[{"sku":"S","name":"",)"
            R"("base_price_cents":12.5,"stock":""}]}],"at":"t"})",
            ITEMS_ERROR, "base_price_cents"},
        ArgumentCase{"product_not_an_object", R"({"items":["a"],"at":"t"})", ITEMS_ERROR, "item 0"},
        ArgumentCase{"at_missing", R"({"items":[)" + product_json("a") + "]}",
                     AT_ERROR + "is missing", ""},
        ArgumentCase{"at_null", R"({"items":[)" + product_json("a") + R"(],"at":null})", AT_ERROR,
                     "null"},
        ArgumentCase{"at_a_number", R"({"items":[],"at":5})", AT_ERROR, "number"},
        ArgumentCase{"both_missing_names_items_first", "{}", ITEMS_ERROR + "is missing", ""},
        ArgumentCase{"arguments_not_an_object", "[1]", ITEMS_ERROR, "object"}),
    [](const auto& info) { return std::string(info.param.name); });

// With no saved.json yet the command still succeeds, and the page gets both keys, with an empty
// time and an empty array.
TEST_F(PageCommands, CachedProductsBeforeAnySaveIsTheEmptyCatalog) {
    simdjson::dom::parser parser;
    auto text = ok("cached_products");
    simdjson::dom::element root;
    ASSERT_EQ(parser.parse(text).get(root), simdjson::SUCCESS) << text;
    EXPECT_EQ(std::string_view(root["at"]), "");
    EXPECT_EQ(simdjson::dom::array(root["items"]).size(), 0u);
}

// The catalog comes to the page in ASCII, its other characters escaped, as the same value.
TEST_F(PageCommands, CachedProductsIsAsciiWithTheSavedCharacters) {
    // As JSON: a battery, a euro sign, an e with acute, an escaped quote.
    const std::string name = "Akku \xF0\x9F\x94\x8B \xE2\x82\xAC caf\xC3\xA9 \\\"";
    // The name is pasted in as JSON source, so its final backslash and quote parse to a single
    // quote, as the comparison below expects. A null price is accepted here, unlike the fraction
    // refused above.
    ASSERT_EQ(
        ok("cache_products",
           R"({"items":[{"slug":"a","name":")" + name +
               R"(","category":"B","variants":[{"sku":"S","name":"","base_price_cents":null,"stock":""}]}],"at":"t"})"),
        "null");
    const std::string text = ok("cached_products");
    // Without the cast, a signed char would make bytes from 0x80 up negative, and they would pass
    // the comparison.
    EXPECT_TRUE(std::ranges::all_of(text, [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
    })) << text;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    ASSERT_EQ(parser.parse(text).get(root), simdjson::SUCCESS) << text;
    EXPECT_EQ(std::string_view(root["items"].at(0)["name"]),
              "Akku \xF0\x9F\x94\x8B \xE2\x82\xAC caf\xC3\xA9 \"");
}

TEST_F(PageCommands, TwentyProductsAreSavedAndComeBackFirstInOrder) {
    ASSERT_EQ(ok("cache_products", R"({"items":[)" + product_json("older") + R"(],"at":"t1"})"),
              "null");
    ASSERT_EQ(ok("cache_products", R"({"items":)" + items_json(20) + R"(,"at":"t2"})"), "null");
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back("p-" + std::to_string(i));
    // The earlier product stays behind the new twenty, which makes 21 in all: the limit of twenty
    // counts one call's products, not the whole catalog.
    expected.push_back("older");
    EXPECT_EQ(saved_slugs(), expected);
}

TEST_F(PageCommands, TwentyOneProductsAreRefusedToThePageAloneAndSavedJsonStaysAsItWas) {
    ASSERT_EQ(ok("cache_products", R"({"items":)" + items_json(3) + R"(,"at":"t1"})"), "null");
    const auto before = read_file(dir_ / "saved.json");
    // read_file gives an empty string for a missing file, so without this check two missing files
    // would compare as unchanged.
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(error("cache_products", R"({"items":)" + items_json(21, 100) + R"(,"at":"t2"})"),
              "too many products");
    EXPECT_EQ(read_file(dir_ / "saved.json"), before);
    EXPECT_EQ(platform_.events(Op::notify), fake::EventLog{}) << "a refused call tells no one";
}

TEST_F(PageCommands, AFailedSaveAnswersItsErrorEachTimeAndNotifiesOnce) {
    // A data directory that is a plain file: no save can succeed, whoever runs the test.
    std::ofstream(dir_ / "file") << "x";
    // call() passes state_.data_dir on each time, so changing it here redirects the saves that
    // follow.
    state_.data_dir = dir_ / "file";
    const std::string args = R"({"items":)" + items_json(3) + R"(,"at":"t2"})";
    const std::string first = error("cache_products", args);
    const std::string second = error("cache_products", args);
    for (const auto& text : {first, second})
        EXPECT_NE(text.find("Not a directory"), std::string::npos) << text;
    // Both calls answer with the error, yet the log holds one event, so the state shared by the
    // two calls has to remember that the user was already told. The message is the notification's
    // title; its body is empty.
    EXPECT_EQ(
        platform_.events(Op::notify),
        (fake::EventLog{{Op::notify, "Velmora could not save the saved catalog: " + first, ""}}));
}

TEST_F(PageCommands, OpenOfflineNavigatesTheCallingWindow) {
    EXPECT_EQ(ok("open_offline"), "null");
    EXPECT_EQ(platform_.log,
              (std::vector<Event>{{Op::navigate, config::offline_url().href(), {}}}));
}

// The platform's failure text must reach the page word for word, with no prefix added.
TEST_F(PageCommands, OpenOfflineRejectsWithTheNavigationError) {
    platform_.failures[Op::navigate] = "the web view is gone";
    EXPECT_EQ(error("open_offline", "{}"), "the web view is gone");
}

struct NotifyCase {
    const char* name;
    std::string title;
    std::string body;
    std::string shown_title;
    std::string shown_body;
};
void PrintTo(const NotifyCase& c, std::ostream* out) {
    *out << c.name;
}

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (unsigned char ch : text) {
        if (ch == '"' || ch == '\\')
            out += '\\', out += static_cast<char>(ch);
        else if (ch < 0x20) {
            // An escape takes six characters and the terminating null, so seven of the eight bytes
            // are used.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
            out += escaped;
        } else
            out += static_cast<char>(ch);
    }
    return out + "\"";
}

// Counts pieces rather than bytes, so a piece may be a character of several bytes.
std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

class Notify : public PageCommands, public testing::WithParamInterface<NotifyCase> {};

TEST_P(Notify, ShowsTheClippedTexts) {
    const auto& c = GetParam();
    EXPECT_EQ(ok("notify",
                 R"({"title":)" + json_string(c.title) + R"(,"body":)" + json_string(c.body) + "}"),
              "null");
    EXPECT_EQ(platform_.log, (std::vector<Event>{{Op::notify, c.shown_title, c.shown_body}}));
}

// The limits are 120 characters for a title and 300 for a body, counted in code points: 125
// parcels of four bytes each are cut to 120, not to 120 bytes. Control characters are removed with
// no blank put in their place, so "line\r\nsecond" becomes "linesecond". A title left empty is
// still shown.
INSTANTIATE_TEST_SUITE_P(
    Texts, Notify,
    testing::Values(
        NotifyCase{"short_texts_unchanged", "Order shipped", "Your order is on its way.",
                   "Order shipped", "Your order is on its way."},
        NotifyCase{"title_of_130_keeps_120", repeat("t", 130), "b", repeat("t", 120), "b"},
        NotifyCase{"body_of_400_keeps_300", "t", repeat("b", 400), "t", repeat("b", 300)},
        NotifyCase{"two_line_body_joins", "t", "first line\r\nsecond", "t", "first linesecond"},
        NotifyCase{"tab_in_title_removed", "Price\tdrop", "b", "Pricedrop", "b"},
        NotifyCase{"control_only_title_is_empty", "\n\t\x7f", "b", "", "b"},
        NotifyCase{"astral_characters_count_once", repeat("\U0001F4E6", 125), "b",
                   repeat("\U0001F4E6", 120), "b"},
        NotifyCase{"markup_stays_plain_text", "<b>New</b> & more", "b", "<b>New</b> & more", "b"}),
    [](const auto& info) { return std::string(info.param.name); });

// A text cut inside an emoji by a page's String.slice holds a lone surrogate, which the page's
// JSON.stringify writes as an escape: the call counts, with U+FFFD in its place.
TEST_F(PageCommands, ALoneSurrogateInANotificationBecomesTheReplacementCharacter) {
    // The title ends in the first half of a pair and the body starts with the second; each is
    // replaced on its own.
    EXPECT_EQ(ok("notify", R"({"title":"Akku \ud83d","body":"\udd0b low"})"), "null");
    EXPECT_EQ(platform_.log,
              (std::vector<Event>{{Op::notify, "Akku \xEF\xBF\xBD", "\xEF\xBF\xBD low"}}));
}

// Only product 7 has half a pair; the others carry the full battery. The result is read from disk
// with read_saved, and product 8 shows that the repair leaves its neighbours alone. The variants
// here have no price key, which is accepted too.
TEST_F(PageCommands, ALoneSurrogateInOneOfTwentyProductsSavesThemAll) {
    std::string items;
    for (int i = 0; i < 20; ++i)
        items += std::string(i ? "," : "") + R"({"slug":"p)" + std::to_string(i) +
                 R"(","name":"Akku )" + (i == 7 ? R"(\ud83d)" : R"(\ud83d\udd0b)") +
                 R"(","category":"c","variants":[{"sku":"S","name":"","stock":""}]})";
    EXPECT_EQ(ok("cache_products", R"({"at":"t","items":[)" + items + "]}"), "null");
    const Saved saved = read_saved(dir_.path());
    ASSERT_EQ(saved.items.size(), 20u);
    EXPECT_EQ(saved.items[7].name, "Akku \xEF\xBF\xBD");
    EXPECT_EQ(saved.items[8].name, "Akku \xF0\x9F\x94\x8B");
}

TEST_F(PageCommands, NotifyRejectsWithTheFacilitysErrorText) {
    platform_.failures[Op::notify] = "org.freedesktop.Notifications was not provided";
    EXPECT_EQ(error("notify", R"({"title":"t","body":"b"})"),
              "org.freedesktop.Notifications was not provided");
}

// Neither merging nor holding back is allowed: both events must be logged, in the order of the
// calls.
TEST_F(PageCommands, TwoNotificationsInARowGiveTwo) {
    EXPECT_EQ(ok("notify", R"({"title":"one","body":"1"})"), "null");
    EXPECT_EQ(ok("notify", R"({"title":"two","body":"2"})"), "null");
    EXPECT_EQ(platform_.log,
              (std::vector<Event>{{Op::notify, "one", "1"}, {Op::notify, "two", "2"}}));
}

class NotifyArguments : public PageCommands, public testing::WithParamInterface<ArgumentCase> {};

// In body_missing the title is valid and still nothing may be logged, so both arguments have to be
// read before the platform is called.
TEST_P(NotifyArguments, AreCheckedBeforeAnythingIsShown) {
    const auto& c = GetParam();
    const auto text = error("notify", c.args);
    EXPECT_TRUE(text.starts_with(c.error_prefix)) << text;
    EXPECT_NE(text.find(c.detail, c.error_prefix.size()), std::string::npos) << text;
    EXPECT_TRUE(platform_.log.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotifyArguments,
    testing::Values(
        ArgumentCase{"title_missing", R"({"body":"b"})", "notify: `title` ", "missing"},
        ArgumentCase{"body_missing", R"({"title":"t"})", "notify: `body` ", "missing"},
        ArgumentCase{"title_null", R"({"title":null,"body":"b"})", "notify: `title` ", "null"},
        ArgumentCase{"body_an_array", R"({"title":"t","body":["b"]})", "notify: `body` ", "array"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmora::commands
