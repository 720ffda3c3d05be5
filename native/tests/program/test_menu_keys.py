"""The menu in the real window, seen as a user sees it: shortcuts typed in a store page's field,
the saved catalog and its reload as the window shows them, the scanner item chosen with the
mouse after a start in scanner mode, the About box's text, and Quit."""

import json
import os
import re
import unittest
from urllib.parse import urlsplit

from harness.clipboard import catalog_rows, page_text
from harness.menus import choose, close_menus, open_menu
from harness.pictures import (dark_pixels, differing_pixels, drawn_picture, message_dialog,
                              picture)
from harness.program import DEVELOPER, ProgramTest, seed_data_file, wait_until
from harness.sandbox import CHECKOUT
from harness.store_pages import PILL_PAGE

SITE = os.environ.get("VELMORA_SITE", "https://store.test")

# A store page whose search field has the focus; it reports every key it is given.
FIELD_PAGE = """<!doctype html><meta charset="utf-8"><title>field</title>
<script src="/__t.js"></script>
<input id="f" autofocus>
<script>
addEventListener('keydown', (e) => report('key', { key: e.key }), true);
addEventListener('load', () => { document.getElementById('f').focus(); report('load'); });
</script>"""

GO_KEYS = [("ctrl+2", "/workspace/scan"), ("ctrl+3", "/workspace/requests"),
           ("ctrl+4", "/cart"), ("ctrl+5", "/account/orders"), ("ctrl+f", "/search"),
           ("ctrl+1", "/workspace")]
MODIFIERS = {"Control", "Shift"}


class ShortcutsInAField(ProgramTest):

    def test_go_shortcuts_lead_to_their_areas_and_the_page_never_sees_the_keys(self):
        for _, path in GO_KEYS:
            self.sb.page("store.test", path, FIELD_PAGE)
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the workspace", ev="load", path="/workspace")
        for keys, path in GO_KEYS:
            loads = len(self.sb.probes(ev="load", path=path))
            self.sb.x.keys(wid, keys)
            wait_until(f"{path} after {keys}",
                       lambda: len(self.sb.probes(ev="load", path=path)) > loads)
        self.assertEqual(self.documents(), ["/workspace"] + [path for _, path in GO_KEYS])
        self.assertEqual(self.sb.urls_opened(), [], "the store areas open in the window")
        # A key without Ctrl does reach the page; the shortcuts' keys never did.
        self.sb.x.keys(wid, "x")
        self.sb.wait_probe("the plain key in the page", ev="key", key="x")
        seen = {probe["key"] for probe in self.sb.probes(ev="key")}
        self.assertLessEqual(seen, MODIFIERS | {"x"}, "the shortcuts' keys stay out of the page")


SAVED = {"at": "2026-03-04T14:05:00Z", "items": [
    {"slug": "pixel-7-battery", "name": "Pixel 7 battery", "category": "Batteries",
     "variants": [{"sku": "P7B-1", "name": "", "base_price_cents": 2999, "stock": "3"}]},
    {"slug": "usb-c-port", "name": "USB-C port", "category": "Charging",
     "variants": [{"sku": "UCP-1", "name": "Black", "base_price_cents": 450, "stock": "12"}]}]}
ROWS = ["P7B-1\tPixel 7 battery\t$29.99\t3", "UCP-1\tUSB-C port — Black\t$4.50\t12"]


class SavedCatalogView(ProgramTest):

    def test_saved_catalog_shows_the_saved_parts_and_reload_keeps_to_it(self):
        seed_data_file(self.sb, "saved.json", json.dumps(SAVED))
        p, wid = self.started()
        documents, probes = self.documents(), len(self.sb.requests(path="/robots.txt"))

        self.sb.x.keys(wid, "ctrl+shift+o")
        text = page_text(self.sb, wid, until=lambda t: "Saved catalog" in t,
                         what="the saved catalog")
        self.assertEqual(catalog_rows(text), ROWS)
        self.assertNotIn("Connecting to Velmora", text)

        # A search for nothing empties the table; a reload starts the page afresh.
        self.sb.x.keys(wid, "Tab", "z", "z", "z")   # the search field, first on the page
        filtered = page_text(self.sb, wid, until=lambda t: not catalog_rows(t),
                             what="the search to empty the table")
        self.assertIn("Saved catalog", filtered)
        self.sb.x.keys(wid, "ctrl+r")
        again = page_text(self.sb, wid, until=catalog_rows, what="the reloaded catalog")
        self.assertEqual(catalog_rows(again), ROWS)
        self.assertEqual(self.documents(), documents, "no store page was loaded")
        self.assertEqual(len(self.sb.requests(path="/robots.txt")), probes,
                         "the reloaded page is the saved catalog again, which does not probe")


class ScannerItemByMouse(ProgramTest):

    def scanner_menu(self, p, wid, name):
        """The open Scanner menu (the fifth): its window, and a picture of it."""
        menu = open_menu(self.sb, wid, p.pid, "Right", "Right", "Right", "Right")
        return menu, picture(self.sb, menu, self.sb.root / f"{name}.png")

    def mark(self, menu, shot):
        """The ink in the item's check-mark box: the square at the menu's left end."""
        height = self.sb.x.info(menu)["height"]
        return dark_pixels(self.sb, shot, (0, 0, height, height))

    def choose(self, menu):
        """Clicks the menu's one item with the mouse."""
        i = self.sb.x.info(menu)
        # On the screen: a menu is not a window to activate.
        self.sb.x.click(None, i["x"] + i["width"] // 3, i["y"] + i["height"] // 2)
        # Away again, so that no picture shows the item lit by the pointer.
        self.sb.x.point(None, 0, 0)

    def test_a_start_in_scanner_mode_shows_the_mark_and_a_click_switches_it(self):
        seed_data_file(self.sb, "settings.json", '{"scanner":true}')
        self.sb.page("store.test", "/workspace", PILL_PAGE)
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the pill at start", ev="pill", on="true")
        menu, checked = self.scanner_menu(p, wid, "at-start")

        self.choose(menu)
        wait_until("scanner mode off saved",
                   lambda: self.data_file(p, "settings.json") == {"scanner": False})
        self.sb.wait_probe("the pill to go", ev="pill", on="false")
        menu, unchecked = self.scanner_menu(p, wid, "off")
        self.assertGreater(self.mark(menu, checked), self.mark(menu, unchecked),
                           "the item started checked and lost its mark")

        self.choose(menu)
        wait_until("scanner mode on saved",
                   lambda: self.data_file(p, "settings.json") == {"scanner": True})
        wait_until("the pill again", lambda: len(self.sb.probes(ev="pill", on="true")) == 2)
        menu, on_again = self.scanner_menu(p, wid, "on")
        close_menus(self.sb, wid, p.pid)
        self.assertEqual(differing_pixels(self.sb, checked, on_again), 0,
                         "one click, one switch: the mark is back as it started")


def constant(header, name):
    text = (CHECKOUT / header).read_text(encoding="utf-8")
    value = re.search(rf'{name}\s*=\s*"((?:[^"\\]|\\.)*)"', text).group(1)
    return re.sub(r"\\u([0-9a-fA-F]{4})", lambda m: chr(int(m.group(1), 16)), value)


class AboutBox(ProgramTest):

    def test_the_about_box_shows_the_identity_lines_and_no_credits(self):
        lines = [
            "Name: Velmora",
            "Version: " + constant("native/core/config/identity.h", "VERSION_TEXT"),
            f"Authors: {DEVELOPER['name']} ({DEVELOPER['title']})",
            f"Website: {urlsplit(SITE).hostname} {SITE}",
            "",
            constant("native/core/menu/menu_model.h", "TAGLINE"),
            "",
            constant("native/core/menu/menu_model.h", "COPYRIGHT"),
        ]
        p, wid = self.started()
        choose(self.sb, wid, p.pid, ["Left"], ["Down"])   # Help, About Velmora
        box = wait_until("the About box", lambda: self.sb.x.find_window(
            "About Velmora", p.pid, viewable=True))
        self.assertIn(f"window id # {hex(wid)}",
                      self.sb.x.props(box).get("WM_TRANSIENT_FOR(WINDOW)", ""))
        self.assertNotIn("_NET_WM_STATE_MODAL", self.sb.x.net_wm_state(box))

        # The same toolkit draws an information box with just these lines and one OK button;
        # the program's box must look exactly like it.
        reference = message_dialog(self.sb, "Expected About box", "\n".join(lines))
        self.sb.x.point(None, 0, 0)
        shots = []
        for window, name in ((box, "about"), (reference, "reference")):
            # Tab brings the focus to the one button and shows it, in both alike.
            self.sb.x.keys(window, "Tab")
            wait_until(f"{name} in front", lambda: self.sb.x.active_window() == window)
            shots.append(drawn_picture(self.sb, window, self.sb.root / f"{name}.png"))
        self.assertEqual(self.sb.x.size(box), self.sb.x.size(reference))
        self.assertEqual(differing_pixels(self.sb, *shots), 0,
                         "the About box differs from a box with the expected lines")


class Quit(ProgramTest):

    def test_file_quit_ends_the_program_without_a_menu_action(self):
        p, wid = self.started()
        documents = self.documents()
        choose(self.sb, wid, p.pid, [], ["Up"])   # File, its last item: Quit
        self.assertEqual(p.wait_exit(), 0)
        self.assertEqual(self.documents(), documents)


if __name__ == "__main__":
    unittest.main()
