#include "menu/menu_model.h"

#include "config/identity.h"
#include "config/site.h"

namespace velmora::menu {
namespace {

Item item(ItemKind kind, std::string_view id = {}, std::string_view label = {},
          std::string_view accelerator = {}) {
    Item made;
    made.kind = kind;
    made.id = id;
    made.label = label;
    made.accelerator = accelerator;
    return made;
}

Item normal(std::string_view id, std::string_view label, std::string_view accelerator = {}) {
    return item(ItemKind::normal, id, label, accelerator);
}

Item standard(StandardItem which, std::string_view label = {}) {
    Item made = item(ItemKind::standard, {}, label);
    made.standard = which;
    return made;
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
        .credits = developer_entry_label(developer) + " \u2014 " + developer.portfolio,
    };
}

MenuModel build_menu(const config::Developer& developer, bool scanner_on) {
    MenuModel model;
    model.about = about_metadata(developer);

    Menu go{"Go", {}};
    for (const auto& row : GO_TABLE)
        go.items.push_back(normal(row.id, row.label, row.accelerator));

    Item scanner = item(ItemKind::check, SCANNER_ID, "Barcode scanner mode", "CmdOrCtrl+Shift+S");
    scanner.checked = scanner_on;

    model.menus = {
        Menu{"File",
             {normal(RELOAD_ID, "Reload", "CmdOrCtrl+R"),
              normal(OFFLINE_ID, "Saved catalog", "CmdOrCtrl+Shift+O"), separator(),
              standard(StandardItem::quit, "Quit")}},
        Menu{"Edit",
             {standard(StandardItem::undo), standard(StandardItem::redo), separator(),
              standard(StandardItem::cut), standard(StandardItem::copy),
              standard(StandardItem::paste), standard(StandardItem::select_all)}},
        std::move(go),
        Menu{"Scanner", {std::move(scanner)}},
        Menu{"Help",
             {standard(StandardItem::about, "About " + model.about.name), separator(),
              normal(HELP_SCANNER_ID, "Using a barcode scanner"),
              normal(HELP_DEVELOPER_ID, developer_entry_label(developer))}},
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
        for (std::size_t i = 0; i < about.authors.size(); ++i)
            authors += (i ? ", " : "") + about.authors[i];
        lines.push_back(std::move(authors));
    }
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

Result<Accelerator> parse_accelerator(std::string_view text) {
    Accelerator accelerator;
    std::string_view rest = text;
    for (auto plus = rest.find('+'); plus != std::string_view::npos; plus = rest.find('+')) {
        const auto modifier = rest.substr(0, plus);
        bool& flag = modifier == "CmdOrCtrl" ? accelerator.ctrl : accelerator.shift;
        if ((modifier != "CmdOrCtrl" && modifier != "Shift") || flag)
            return fail("accelerator \"" + std::string(text) +
                        "\": unknown or repeated modifier \"" + std::string(modifier) + "\"");
        flag = true;
        rest.remove_prefix(plus + 1);
    }
    const char key = rest.size() == 1 ? rest.front() : '\0';
    if (key >= 'a' && key <= 'z')
        accelerator.key = static_cast<char>(key - 'a' + 'A');
    else if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        accelerator.key = key;
    else
        return fail("accelerator \"" + std::string(text) +
                    "\": the key is not one letter or digit");
    return accelerator;
}

} // namespace velmora::menu
