#pragma once
// The application menu as plain data: the go table, the menus and their items, and the About
// box. The shell translates the model into toolkit objects and sends the id of every chosen
// normal or check item to handle_menu_event (commands/menu_actions.h).

#include "base/result.h"
#include "config/developer.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::menu {

// An accelerator in the "CmdOrCtrl+Shift+O" notation, taken apart for the shell. The modifiers
// are "CmdOrCtrl", "Shift" and "Alt"; the key is one letter or digit, "=", "-", "Plus" (the plus
// sign), "numadd" (the keypad's plus), "Left" or "Right" (the arrow keys) or "F1" to "F12".
struct Accelerator {
    enum class Arrow { none, left, right };
    bool ctrl = false;  // "CmdOrCtrl"
    bool shift = false; // "Shift"
    char key = 0;     // an ASCII letter (upper case), digit, '=', '-' or '+'; 0 for a function key
    int function = 0; // 1 to 12 for F1 to F12
    bool keypad = false; // the key on the numeric keypad ("numadd")
    bool alt = false;    // "Alt"
    Arrow arrow = Arrow::none;
    bool operator==(const Accelerator&) const = default;
};

// The accelerator the text writes in that notation; nullopt when it writes none (an unknown or
// repeated modifier, a key of another kind).
constexpr std::optional<Accelerator> parse_accelerator(std::string_view text) {
    Accelerator accelerator;
    std::string_view rest = text;
    for (auto plus = rest.find('+'); plus != std::string_view::npos; plus = rest.find('+')) {
        const auto modifier = rest.substr(0, plus);
        if (modifier != "CmdOrCtrl" && modifier != "Shift" && modifier != "Alt")
            return std::nullopt;
        bool& flag = modifier == "CmdOrCtrl" ? accelerator.ctrl
                     : modifier == "Alt"     ? accelerator.alt
                                             : accelerator.shift;
        if (flag) return std::nullopt;
        flag = true;
        rest.remove_prefix(plus + 1);
    }
    const char key = rest.size() == 1 ? rest.front() : '\0';
    if (key >= 'a' && key <= 'z') {
        accelerator.key = static_cast<char>(key - 'a' + 'A');
    } else if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == '=' ||
               key == '-') {
        accelerator.key = key;
    } else if (rest == "Plus") {
        accelerator.key = '+';
    } else if (rest == "numadd") {
        accelerator.key = '+';
        accelerator.keypad = true;
    } else if (rest == "Left" || rest == "Right") {
        accelerator.arrow = rest == "Left" ? Accelerator::Arrow::left : Accelerator::Arrow::right;
    } else if (rest.size() >= 2 && rest.size() <= 3 && rest[0] == 'F' && rest[1] >= '1' &&
               rest[1] <= '9' && (rest.size() == 2 || (rest[2] >= '0' && rest[2] <= '9'))) {
        const int n = rest.size() == 2 ? rest[1] - '0' : (rest[1] - '0') * 10 + (rest[2] - '0');
        if (n > 12) return std::nullopt;
        accelerator.function = n;
    } else {
        return std::nullopt;
    }
    return accelerator;
}

// A menu item's accelerator, written in the notation and taken apart when the program is
// compiled: a text that writes none does not compile.
struct Shortcut {
    std::string_view notation; // as written: "CmdOrCtrl+Shift+O"
    Accelerator keys;
    consteval Shortcut(const char* text) : notation(text), keys(checked(text)) {}
    bool operator==(const Shortcut&) const = default;

private:
    static consteval Accelerator checked(std::string_view text) {
        const auto parsed = parse_accelerator(text);
        if (!parsed) throw "a menu accelerator that the notation does not write";
        return *parsed;
    }
};

// One store area: shared by the "Go" menu (label, shortcut) and the menu actions (path).
struct GoRow {
    std::string_view id;
    std::string_view label;
    Shortcut accelerator;
    std::string_view path; // absolute path on the store site
};

inline constexpr std::array<GoRow, 6> GO_TABLE{{
    {"go-workspace", "Workspace", "CmdOrCtrl+1", "/workspace"},
    {"go-scan", "Scan a part", "CmdOrCtrl+2", "/workspace/scan"},
    {"go-requests", "Ask for parts", "CmdOrCtrl+3", "/workspace/requests"},
    {"go-cart", "Cart", "CmdOrCtrl+4", "/cart"},
    {"go-orders", "Orders", "CmdOrCtrl+5", "/account/orders"},
    {"go-search", "Search the catalog", "CmdOrCtrl+F", "/search"},
}};

// Ids of the items the program handles itself, besides the go table's.
inline constexpr std::string_view RELOAD_ID = "reload";
inline constexpr std::string_view OFFLINE_ID = "offline";
inline constexpr std::string_view SCANNER_ID = "scanner";
inline constexpr std::string_view HELP_SCANNER_ID = "help-scanner";
inline constexpr std::string_view HELP_DEVELOPER_ID = "help-developer";
inline constexpr std::string_view FIND_ID = "find";
inline constexpr std::string_view ZOOM_IN_ID = "zoom-in";
inline constexpr std::string_view ZOOM_OUT_ID = "zoom-out";
inline constexpr std::string_view ZOOM_RESET_ID = "zoom-reset";
inline constexpr std::string_view DOWNLOADS_ID = "downloads";
inline constexpr std::string_view BACK_ID = "back";
inline constexpr std::string_view FORWARD_ID = "forward";
inline constexpr std::string_view COPY_ADDRESS_ID = "copy-address";

// Store path shown by "Using a barcode scanner".
inline constexpr std::string_view HELP_SCANNER_PATH = "/workspace/scan";

inline constexpr std::string_view TAGLINE =
    "The desktop store window for phone-parts trade customers.";
inline constexpr std::string_view COPYRIGHT = "Copyright \u00a9 2026 Velmora";

// Items the shell provides and carries out itself.
enum class StandardItem { undo, redo, cut, copy, paste, select_all, print, quit, about };

enum class ItemKind { normal, check, separator, standard };

struct Item {
    ItemKind kind = ItemKind::normal;
    std::string id;                      // normal and check items; empty otherwise
    std::string label;                   // empty for separators and for the standard edit items
    std::optional<Shortcut> accelerator; // none for an item without one
    // Further keys for the same item, not shown in the menu ("CmdOrCtrl+=" beside
    // "CmdOrCtrl+Plus").
    std::vector<Shortcut> other_accelerators;
    // The letter that chooses the item with the keyboard while its menu is open (underlined
    // in the label), or 0 when the shell's own label has one (the standard edit items).
    char mnemonic = 0;
    bool checked = false;                       // check items: the initial mark
    StandardItem standard = StandardItem::undo; // standard items only
    bool operator==(const Item&) const = default;
};

struct Menu {
    std::string label;
    std::vector<Item> items;
    char mnemonic = 0; // Alt and this letter opens the menu
    bool operator==(const Menu&) const = default;
};

// Metadata of the About item.
struct AboutMetadata {
    std::string name;
    std::string version;
    std::vector<std::string> authors;
    std::string comments;
    std::string copyright;
    std::string website;
    std::string website_label;
    bool operator==(const AboutMetadata&) const = default;
};

struct MenuModel {
    std::vector<Menu> menus; // "File", "Edit", "View", "Go", "Scanner", "Help", left to right
    AboutMetadata about;
    bool operator==(const MenuModel&) const = default;
};

AboutMetadata about_metadata(const config::Developer& developer);

// The whole menu bar; the scanner check item starts checked exactly when scanner_on.
MenuModel build_menu(const config::Developer& developer, bool scanner_on);

// "Title: Name": the label of the developer entry in the Help menu.
std::string developer_entry_label(const config::Developer& developer);

// The About box: its title ("About " and the name) and its lines, one per present field, with
// the empty lines before the comments and the copyright.
std::string about_title(const AboutMetadata& about);
std::vector<std::string> about_lines(const AboutMetadata& about);

// Where the mnemonic letter is in the label: its first occurrence as written, else in the other
// case; npos when the label does not hold it.
std::size_t mnemonic_index(std::string_view label, char mnemonic);

} // namespace velmora::menu
