/*
 * Builds the menu bar and the About box as plain data from the developer profile and the constants
 * of the model. build_menu() puts the menus together with small item factories and fills the Go
 * menu from GO_TABLE. about_title() and about_lines() turn the metadata it stores into text, and
 * mnemonic_index() finds the letter of a label that a mnemonic stands for.
 */
#include "menu/menu_model.h"

#include "config/identity.h"
#include "config/site.h"

#include <algorithm>
#include <cctype>

namespace velmora::menu {
namespace {

Item item(ItemKind kind, std::string_view id = {}, std::string_view label = {},
          std::optional<Shortcut> accelerator = std::nullopt, char mnemonic = 0) {
    // Fields not set here keep Item's defaults; the callers fill in `standard`, `checked` and the
    // further keys afterwards.
    Item made;
    made.kind = kind;
    made.id = id;
    made.label = label;
    made.accelerator = accelerator;
    made.mnemonic = mnemonic;
    return made;
}

Item normal(std::string_view id, std::string_view label, char mnemonic) {
    return item(ItemKind::normal, id, label, std::nullopt, mnemonic);
}

Item normal(std::string_view id, std::string_view label, char mnemonic, Shortcut accelerator) {
    return item(ItemKind::normal, id, label, accelerator, mnemonic);
}

Item standard(StandardItem which, std::string_view label = {}, char mnemonic = 0) {
    // Standard items carry no id, because the shell carries them out itself. Without a label and
    // mnemonic, as for the edit items, the shell's own are used.
    Item made = item(ItemKind::standard, {}, label, std::nullopt, mnemonic);
    made.standard = which;
    return made;
}

Item with_other_keys(Item made, std::vector<Shortcut> accelerators) {
    made.other_accelerators = std::move(accelerators);
    return made;
}

// The Go menu's mnemonics, by row of the go table.
constexpr std::array<char, GO_TABLE.size()> GO_MNEMONICS{'W', 'S', 'A', 'C', 'O', 'e'};

// The first letter of a word of the label that none of the taken letters is, else any other
// letter of it that is free, else 0; for the developer entry, whose label comes from the
// profile.
char free_mnemonic(std::string_view label, std::string_view taken) {
    // The cast matters: std::tolower and std::isalnum are undefined for negative char values,
    // which bytes outside ASCII can have.
    const auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    // Spaces and punctuation never qualify. Both sides are lowered, so a taken 'A' rules out 'a'
    // as well.
    const auto free = [&](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) &&
               std::ranges::none_of(taken, [&](char t) { return lower(t) == lower(c); });
    };
    // With "AU" taken, "Author: Blue Desk" gives 'B': the 'A' is taken, and the next word starts
    // with a free letter.
    for (std::size_t i = 0; i < label.size(); ++i)
        if ((i == 0 || label[i - 1] == ' ') && free(label[i])) return label[i];
    // With "AU" taken, "Author" alone gives 't', its first free letter, returned in the case the
    // label has.
    for (const char c : label)
        if (free(c)) return c;
    return 0;
}

Item separator() {
    return item(ItemKind::separator);
}

} // namespace

std::string developer_entry_label(const config::Developer& developer) {
    return developer.title + ": " + developer.name;
}

AboutMetadata about_metadata(const config::Developer& developer) {
    return {
        .name = std::string(config::PRODUCT_NAME),
        .version = std::string(config::VERSION_TEXT),
        .authors = {developer.name + " (" + developer.title + ")"},
        .comments = std::string(TAGLINE),
        .copyright = std::string(COPYRIGHT),
        .website = std::string(config::SITE),
        .website_label = std::string(config::SITE_HOST),
    };
}

MenuModel build_menu(const config::Developer& developer, bool scanner_on) {
    MenuModel model;
    // Must come before the menus are built, since the About item's label reads model.about.name.
    model.about = about_metadata(developer);

    Menu go{"Go", {}, 'G'};
    // Table and mnemonics are matched by index, so reordering GO_TABLE means reordering
    // GO_MNEMONICS. Row 5, "Search the catalog", has 'e' because row 1, "Scan a part", already has
    // 'S'.
    for (std::size_t i = 0; i < GO_TABLE.size(); ++i)
        go.items.push_back(
            normal(GO_TABLE[i].id, GO_TABLE[i].label, GO_MNEMONICS[i], GO_TABLE[i].accelerator));

    Item scanner = item(ItemKind::check, SCANNER_ID, "Barcode scanner mode",
                        Shortcut("CmdOrCtrl+Shift+S"), 'B');
    scanner.checked = scanner_on;

    // The "AU" passed with this label below stands for the mnemonics of the other two Help items,
    // 'A' and 'U'. Change it along with them, or two entries may share a letter.
    const std::string developer_label = developer_entry_label(developer);
    // The order here is the order on the bar. Shortcuts have to differ across all menus, the go
    // table's included: CmdOrCtrl+F is its search, so Find in Page has CmdOrCtrl+Shift+F.
    // Mnemonics need to differ only within one menu, and among the menu titles. `go` and `scanner`
    // are moved from here and must not be read afterwards.
    model.menus = {
        Menu{"File",
             {normal(RELOAD_ID, "Reload", 'R', "CmdOrCtrl+R"),
              normal(OFFLINE_ID, "Saved catalog", 'S', "CmdOrCtrl+Shift+O"), separator(),
              standard(StandardItem::print, "Print\u2026", 'P'), separator(),
              standard(StandardItem::quit, "Quit", 'Q')},
             'F'},
        Menu{"Edit",
             {standard(StandardItem::undo), standard(StandardItem::redo), separator(),
              standard(StandardItem::cut), standard(StandardItem::copy),
              standard(StandardItem::paste), standard(StandardItem::select_all), separator(),
              normal(COPY_ADDRESS_ID, "Copy Page Address", 'd'),
              with_other_keys(normal(FIND_ID, "Find in Page", 'F', "CmdOrCtrl+Shift+F"), {"F3"})},
             'E'},
        Menu{"View",
             {with_other_keys(normal(ZOOM_IN_ID, "Zoom In", 'I', "CmdOrCtrl+Plus"),
                              {"CmdOrCtrl+=", "CmdOrCtrl+numadd"}),
              normal(ZOOM_OUT_ID, "Zoom Out", 'O', "CmdOrCtrl+-"),
              normal(ZOOM_RESET_ID, "Actual Size", 'A', "CmdOrCtrl+0"), separator(),
              normal(BACK_ID, "Back", 'B', "Alt+Left"),
              normal(FORWARD_ID, "Forward", 'F', "Alt+Right")},
             'V'},
        std::move(go),
        Menu{"Scanner", {std::move(scanner)}, 'S'},
        // Where a browser's menu bar has its download list.
        Menu{"Tools", {normal(DOWNLOADS_ID, "Downloads", 'D', "CmdOrCtrl+Shift+Y")}, 'T'},
        Menu{"Help",
             {standard(StandardItem::about, "About " + model.about.name, 'A'), separator(),
              normal(HELP_SCANNER_ID, "Using a barcode scanner", 'U'),
              normal(HELP_DEVELOPER_ID, developer_label, free_mnemonic(developer_label, "AU"))},
             'H'},
    };
    return model;
}

std::string about_title(const AboutMetadata& about) {
    return "About " + about.name;
}

std::vector<std::string> about_lines(const AboutMetadata& about) {
    std::vector<std::string> lines;
    if (!about.name.empty()) lines.push_back("Name: " + about.name);
    if (!about.version.empty()) lines.push_back("Version: " + about.version);
    if (!about.authors.empty()) {
        std::string authors = "Authors: ";
        // The separator goes before each name but the first, so one author gets no comma and two
        // read "A, B".
        for (std::size_t i = 0; i < about.authors.size(); ++i)
            authors += (i ? ", " : "") + about.authors[i];
        lines.push_back(std::move(authors));
    }
    // The address alone decides whether this line appears; the label is only put before it.
    if (!about.website.empty())
        lines.push_back("Website: " + about.website_label + " " + about.website);
    if (!about.comments.empty()) {
        lines.emplace_back();
        lines.push_back(about.comments);
    }
    if (!about.copyright.empty()) {
        lines.emplace_back();
        lines.push_back(about.copyright);
    }
    return lines;
}

std::size_t mnemonic_index(std::string_view label, char mnemonic) {
    const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    // 0 means that the item has no mnemonic, so it is never searched for.
    if (!mnemonic) return std::string_view::npos;
    // The letter as written wins over an earlier one in the other case: 'a' in "Author data" gives
    // 8, not 0. The result is a byte offset, which differs from a character count after non-ASCII
    // text.
    if (const auto exact = label.find(mnemonic); exact != std::string_view::npos) return exact;
    for (std::size_t i = 0; i < label.size(); ++i)
        if (lower(label[i]) == lower(mnemonic)) return i;
    return std::string_view::npos;
}

} // namespace velmora::menu
