/*
 * Pins down the application menu, its about text and its keyboard notation by comparing what
 * build_menu and its helpers return with literal expectations. The model is flattened into Row
 * values so that order, labels and accelerators can be compared in one assertion; state left out
 * of a Row, such as check marks, further shortcuts and mnemonics, is covered by separate tests.
 * Parameterised suites run the scanner flag and a table of accelerator texts. Each test builds its
 * own data, so the tests can run in any order, sharing just the constant developer profile.
 */
#include "menu/menu_model.h"

#include "config/site.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>

namespace velmora::menu {
namespace {

// The about text and the last Help entry are both composed from this profile, so changing the name
// or role also changes the literals expected in the tests below.
const config::Developer DEVELOPER{"Ada Byron", "Lead engineer", "https://ada.example/work"};

// One item as the menu tables list it.
struct Row {
    std::string menu;
    ItemKind kind;
    std::string id;
    std::string label;
    std::string accelerator;
    // Holds a value for standard items alone; for other kinds it is nullopt, so whatever the model
    // keeps in that member does not affect the comparison.
    std::optional<StandardItem> standard;
    // Memberwise equality is what lets EXPECT_EQ compare whole vectors of rows, including their
    // length and order.
    bool operator==(const Row&) const = default;
};

// Found by GoogleTest through argument-dependent lookup, so a failed comparison prints readable
// rows instead of raw bytes. An absent standard item prints as -1.
std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << r.menu << " / " << static_cast<int>(r.kind) << " id=" << r.id << " label=\""
               << r.label << "\" accel=" << r.accelerator
               << " standard=" << (r.standard ? static_cast<int>(*r.standard) : -1);
}

// Walks menus and then their items, keeping model order. A missing accelerator becomes an empty
// string, matching the default in normal(). A menu without items contributes no row at all.
std::vector<Row> rows(const MenuModel& model) {
    std::vector<Row> out;
    for (const auto& menu : model.menus)
        for (const auto& item : menu.items)
            out.push_back(
                {menu.label, item.kind, item.id, item.label,
                 item.accelerator ? std::string(item.accelerator->notation) : "",
                 item.kind == ItemKind::standard ? std::optional(item.standard) : std::nullopt});
    return out;
}

Row normal(const char* menu, const char* id, const char* label, const char* accel = "") {
    return {menu, ItemKind::normal, id, label, accel, std::nullopt};
}
// The label defaults to empty because the edit commands carry none in the model. The accelerator
// is fixed as empty, so a standard item that gained one would fail the order test.
Row standard(const char* menu, StandardItem which, const char* label = "") {
    return {menu, ItemKind::standard, "", label, "", which};
}
Row separator(const char* menu) {
    return {menu, ItemKind::separator, "", "", "", std::nullopt};
}

TEST(MenuModel, HasTheMenusAndItemsInOrder) {
    const std::vector<Row> expected = {
        normal("File", "reload", "Reload", "CmdOrCtrl+R"),
        normal("File", "offline", "Saved catalog", "CmdOrCtrl+Shift+O"),
        separator("File"),
        standard("File", StandardItem::print, "Print\u2026"),
        separator("File"),
        standard("File", StandardItem::quit, "Quit"),
        standard("Edit", StandardItem::undo),
        standard("Edit", StandardItem::redo),
        separator("Edit"),
        standard("Edit", StandardItem::cut),
        standard("Edit", StandardItem::copy),
        standard("Edit", StandardItem::paste),
        standard("Edit", StandardItem::select_all),
        separator("Edit"),
        normal("Edit", "copy-address", "Copy Page Address", ""),
        normal("Edit", "find", "Find in Page", "CmdOrCtrl+Shift+F"),
        normal("View", "zoom-in", "Zoom In", "CmdOrCtrl+Plus"),
        normal("View", "zoom-out", "Zoom Out", "CmdOrCtrl+-"),
        normal("View", "zoom-reset", "Actual Size", "CmdOrCtrl+0"),
        separator("View"),
        normal("View", "back", "Back", "Alt+Left"),
        normal("View", "forward", "Forward", "Alt+Right"),
        normal("Go", "go-workspace", "Workspace", "CmdOrCtrl+1"),
        normal("Go", "go-scan", "Scan a part", "CmdOrCtrl+2"),
        normal("Go", "go-requests", "Ask for parts", "CmdOrCtrl+3"),
        normal("Go", "go-cart", "Cart", "CmdOrCtrl+4"),
        normal("Go", "go-orders", "Orders", "CmdOrCtrl+5"),
        normal("Go", "go-search", "Search the catalog", "CmdOrCtrl+F"),
        {"Scanner", ItemKind::check, "scanner", "Barcode scanner mode", "CmdOrCtrl+Shift+S",
         std::nullopt},
        normal("Tools", "downloads", "Downloads", "CmdOrCtrl+Shift+Y"),
        standard("Help", StandardItem::about, "About Velmora"),
        separator("Help"),
        normal("Help", "help-scanner", "Using a barcode scanner"),
        normal("Help", "help-developer", "Lead engineer: Ada Byron"),
    };
    const auto model = build_menu(DEVELOPER, false);
    EXPECT_EQ(rows(model), expected);
    // Checked apart from the rows because an empty menu would leave no trace there.
    std::vector<std::string> labels;
    for (const auto& menu : model.menus)
        labels.push_back(menu.label);
    EXPECT_EQ(labels,
              (std::vector<std::string>{"File", "Edit", "View", "Go", "Scanner", "Tools", "Help"}));
}

class ScannerItem : public testing::TestWithParam<bool> {};

TEST_P(ScannerItem, StartsCheckedExactlyWhenScannerModeIsOn) {
    const auto model = build_menu(DEVELOPER, GetParam());
    // Collects the state of every check item in the whole model, so the comparison below also
    // proves that there is exactly one, not merely that one has the right state.
    std::vector<bool> marks;
    for (const auto& menu : model.menus)
        for (const auto& item : menu.items)
            if (item.kind == ItemKind::check) marks.push_back(item.checked);
    // The braces matter: they make a one-element vector holding the flag, whereas parentheses
    // would take the flag as a size.
    EXPECT_EQ(marks, std::vector<bool>{GetParam()});
}

INSTANTIATE_TEST_SUITE_P(Flags, ScannerItem, testing::Bool(),
                         [](const auto& info) { return info.param ? "on" : "off"; });

TEST(AboutMetadata, IsComposedFromTheProfileAndSite) {
    const auto about = about_metadata(DEVELOPER);
    EXPECT_EQ(about.name, "Velmora");
    EXPECT_EQ(about.version, "1.0.0");
    EXPECT_EQ(about.authors, std::vector<std::string>{"Ada Byron (Lead engineer)"});
    EXPECT_EQ(about.comments, TAGLINE);
    EXPECT_EQ(about.copyright, COPYRIGHT);
    EXPECT_EQ(about.website, config::SITE);
    EXPECT_EQ(about.website_label, config::SITE_HOST);
    // The model carries the same metadata that about_metadata builds directly, here with scanner
    // mode on.
    EXPECT_EQ(build_menu(DEVELOPER, true).about, about);
}

TEST(AboutBox, ShowsOneLinePerFieldAndNoCredits) {
    const auto about = about_metadata(DEVELOPER);
    EXPECT_EQ(about_title(about), "About Velmora");
    EXPECT_EQ(about_lines(about),
              (std::vector<std::string>{
                  "Name: Velmora", "Version: 1.0.0", "Authors: Ada Byron (Lead engineer)",
                  "Website: " + std::string(config::SITE_HOST) + " " + std::string(config::SITE),
                  "", std::string(TAGLINE), "", std::string(COPYRIGHT)}));
}

TEST(AboutBox, LeavesOutAbsentFieldsAndJoinsAuthors) {
    AboutMetadata about;
    about.name = "Velmora";
    about.authors = {"A (x)", "B (y)"};
    about.copyright = "(c) V";
    EXPECT_EQ(about_lines(about),
              (std::vector<std::string>{"Name: Velmora", "Authors: A (x), B (y)", "", "(c) V"}));
}

struct AcceleratorCase {
    const char* name;
    const char* text;
    // nullopt means that the text must be refused as a whole, not parsed in part.
    std::optional<Accelerator> parsed;
};
// GoogleTest calls this to describe a parameter; without it the struct would be shown as a byte
// dump.
void PrintTo(const AcceleratorCase& c, std::ostream* out) {
    *out << c.name;
}

class AcceleratorNotation : public testing::TestWithParam<AcceleratorCase> {};

TEST_P(AcceleratorNotation, IsTakenApartForTheShell) {
    const auto& c = GetParam();
    EXPECT_EQ(parse_accelerator(c.text), c.parsed) << c.text;
}

// The initialisers run ctrl, shift, key, function, keypad, alt, arrow. A letter is stored in upper
// case, so "CmdOrCtrl+r" gives 'R', but names keep their case: "Alt+left" is refused. As +
// separates the parts, the plus key is written "Plus" and "CmdOrCtrl++" is refused. F12 parses
// while F0, F13 and F03 do not. The case names become test names, so they must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, AcceleratorNotation,
    testing::Values(
        AcceleratorCase{"ctrl_digit", "CmdOrCtrl+1", Accelerator{true, false, '1'}},
        AcceleratorCase{"ctrl_letter", "CmdOrCtrl+F", Accelerator{true, false, 'F'}},
        AcceleratorCase{"ctrl_shift_letter", "CmdOrCtrl+Shift+O", Accelerator{true, true, 'O'}},
        AcceleratorCase{"lower_case_key", "CmdOrCtrl+r", Accelerator{true, false, 'R'}},
        AcceleratorCase{"key_alone", "S", Accelerator{false, false, 'S'}},
        AcceleratorCase{"ctrl_plus", "CmdOrCtrl+Plus", Accelerator{true, false, '+'}},
        AcceleratorCase{"ctrl_equal", "CmdOrCtrl+=", Accelerator{true, false, '='}},
        AcceleratorCase{"ctrl_minus", "CmdOrCtrl+-", Accelerator{true, false, '-'}},
        AcceleratorCase{"ctrl_keypad_plus", "CmdOrCtrl+numadd",
                        Accelerator{true, false, '+', 0, true}},
        AcceleratorCase{"function_key", "F3", Accelerator{false, false, 0, 3}},
        AcceleratorCase{"shift_function_key", "Shift+F12", Accelerator{false, true, 0, 12}},
        AcceleratorCase{"no_function_key_13", "F13", std::nullopt},
        AcceleratorCase{"no_function_key_0", "F0", std::nullopt},
        AcceleratorCase{"no_leading_zero", "F03", std::nullopt},
        AcceleratorCase{"plus_sign_itself", "CmdOrCtrl++", std::nullopt},
        AcceleratorCase{"alt_arrow", "Alt+Left",
                        Accelerator{false, false, 0, 0, false, true, Accelerator::Arrow::left}},
        AcceleratorCase{"alt_right_arrow", "Alt+Right",
                        Accelerator{false, false, 0, 0, false, true, Accelerator::Arrow::right}},
        AcceleratorCase{"alt_function_key", "Alt+F4", Accelerator{false, false, 0, 4, false, true}},
        AcceleratorCase{"unknown_modifier", "Super+F4", std::nullopt},
        AcceleratorCase{"arrow_in_other_case", "Alt+left", std::nullopt},
        AcceleratorCase{"repeated_modifier", "Shift+Shift+A", std::nullopt},
        AcceleratorCase{"no_key", "CmdOrCtrl+", std::nullopt},
        AcceleratorCase{"named_key", "CmdOrCtrl+Enter", std::nullopt},
        AcceleratorCase{"empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuAccelerators, ZoomInAndFindHaveTheirFurtherKeys) {
    // An id gets an entry only when the innermost loop runs, so equality with the expected map
    // also proves that no other item has further keys. The order within each vector counts too.
    std::map<std::string, std::vector<std::string>> others;
    for (const auto& menu : build_menu(DEVELOPER, false).menus)
        for (const auto& item : menu.items)
            for (const Shortcut& other : item.other_accelerators)
                others[item.id].emplace_back(other.notation);
    EXPECT_EQ(others, (std::map<std::string, std::vector<std::string>>{
                          {"find", {"F3"}}, {"zoom-in", {"CmdOrCtrl+=", "CmdOrCtrl+numadd"}}}));
}

TEST(MenuAccelerators, NoTwoItemsShareAKey) {
    std::set<std::string> keys;
    for (const auto& menu : build_menu(DEVELOPER, false).menus)
        for (const auto& item : menu.items) {
            // A copy, so that the main accelerator can join the further ones without touching the
            // model.
            std::vector<Shortcut> shortcuts = item.other_accelerators;
            if (item.accelerator) shortcuts.push_back(*item.accelerator);
            for (const Shortcut& shortcut : shortcuts) {
                const Accelerator& a = shortcut.keys;
                // Built from the parsed fields rather than the notation, so two spellings of one
                // combination collide. The keypad flag keeps "CmdOrCtrl+Plus" and
                // "CmdOrCtrl+numadd" apart: they begin "10+F00" and "10+F01". A key of 0, as for
                // F3, is still appended as a character.
                const std::string key = std::to_string(a.ctrl) + std::to_string(a.shift) + a.key +
                                        "F" + std::to_string(a.function) +
                                        std::to_string(a.keypad) + std::to_string(a.alt) +
                                        std::to_string(int(a.arrow));
                // insert reports false in second when the key is already present, which is how a
                // duplicate shows up.
                EXPECT_TRUE(keys.insert(key).second) << shortcut.notation << " is given twice";
            }
        }
}

// Each menu's letter is in its label and no other menu's; within a menu likewise for the items
// that carry one. The standard edit items carry the shell's own.
TEST(Mnemonics, AreInTheirLabelsAndUniqueWhereTheyChoose) {
    for (const bool scanner : {false, true}) {
        const auto model = build_menu(DEVELOPER, scanner);
        // Letters are folded to lower case before insertion, so 'S' and 's' count as the same
        // choice.
        std::set<int> bar;
        for (const auto& menu : model.menus) {
            // mnemonic_index returns npos for a mnemonic of 0 as well, so a menu without a letter
            // fails here. ASSERT ends the test at once, before the letter is used further.
            ASSERT_NE(mnemonic_index(menu.label, menu.mnemonic), std::string::npos) << menu.label;
            EXPECT_TRUE(bar.insert(std::tolower(menu.mnemonic)).second) << menu.label;
            // Starts afresh for each menu: items in different menus may share a letter.
            std::set<int> items;
            for (const auto& item : menu.items) {
                if (item.kind == ItemKind::separator) continue;
                // Standard items with a label, such as Quit, fall through and must have a letter
                // of their own like normal items.
                if (item.kind == ItemKind::standard && item.label.empty()) {
                    EXPECT_EQ(item.mnemonic, 0);
                    continue;
                }
                ASSERT_NE(mnemonic_index(item.label, item.mnemonic), std::string::npos)
                    << item.label;
                EXPECT_TRUE(items.insert(std::tolower(item.mnemonic)).second) << item.label;
            }
        }
    }
}

TEST(Mnemonics, TheDeveloperEntryTakesAFreeLetterOfItsLabel) {
    // The label is the role, a colon and the name. In the first case the initial L is free. In the
    // last, "Aaa: uu" offers just a and u, both taken by the other Help items, so the entry goes
    // without a mnemonic and holds 0.
    const struct {
        config::Developer developer;
        char mnemonic;
    } cases[] = {
        {{"Ada Byron", "Lead engineer", "https://a.example"}, 'L'},
        // "About" and "Using" have A and U: the next word's letter, then any free one.
        {{"Bo", "Author", "https://a.example"}, 'B'},
        {{"uu", "Aaa", "https://a.example"}, 0},
    };
    for (const auto& c : cases) {
        const auto model = build_menu(c.developer, false);
        // Relies on the developer entry being the last item of the last menu, as the order test
        // requires.
        EXPECT_EQ(model.menus.back().items.back().mnemonic, c.mnemonic)
            << developer_entry_label(c.developer);
    }
}

// An exact match anywhere wins over an earlier one in the other case: 'O' in "Zoom Out" skips the
// small o at 1 and gives 5, while "Zoom out" has no capital O and falls back to 1. A letter not
// found in either case, or 0, gives npos.
TEST(Mnemonics, IndexIsTheFirstOccurrenceAsWrittenElseInTheOtherCase) {
    EXPECT_EQ(mnemonic_index("Search the catalog", 'e'), 1u);
    EXPECT_EQ(mnemonic_index("Zoom Out", 'O'), 5u);
    EXPECT_EQ(mnemonic_index("Zoom out", 'O'), 1u);
    EXPECT_EQ(mnemonic_index("Quit", 'q'), 0u);
    EXPECT_EQ(mnemonic_index("Quit", 'x'), std::string::npos);
    EXPECT_EQ(mnemonic_index("Quit", 0), std::string::npos);
}

} // namespace
} // namespace velmora::menu
