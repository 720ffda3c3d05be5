"""The menu driven by key presses: the Help entries, reload, the saved catalog, scanner mode
with its check mark, settings file and pill, and the About box."""

import unittest
from pathlib import Path

from harness.menus import choose, close_menus, open_menu
from harness.pictures import differing_pixels, drawn_picture, picture
from harness.program import DEVELOPER, KEEP_DIR, ProgramTest, wait_until
from harness.store_pages import PILL_PAGE


class Help(ProgramTest):

    def test_help_using_a_barcode_scanner_opens_the_scan_page(self):
        p, wid = self.started()
        choose(self.sb, wid, p.pid, ["Left"], ["Down", "Down"])   # Help, second item
        self.sb.wait_probe("the scan page", ev="load", path="/workspace/scan", top="true")

    def test_help_developer_entry_opens_the_portfolio_with_the_default_handler(self):
        p, wid = self.started()
        for _ in range(2):
            choose(self.sb, wid, p.pid, ["Left"], ["Down", "Down", "Down"])   # Help, last
        wait_until("two hand-offs", lambda: len(self.sb.urls_opened()) == 2)
        self.assertEqual(self.sb.urls_opened(), [DEVELOPER["portfolio"]] * 2)
        self.assertEqual(len(self.sb.probes(ev="load")), 1, "the window stays where it was")


class Reload(ProgramTest):

    def test_reload_on_a_store_page_reloads_that_page(self):
        p, wid = self.started()
        self.sb.x.keys(wid, "ctrl+4")
        self.sb.wait_probe("the cart", ev="load", path="/cart")
        self.sb.x.keys(wid, "ctrl+r")
        wait_until("the cart again", lambda: len(self.sb.probes(ev="load", path="/cart")) == 2)
        self.assertEqual(len(self.sb.probes(ev="load", path="/workspace")), 1)

    def test_reload_on_the_offline_page_reloads_the_offline_page(self):
        p, wid = self.start_on_the_saved_catalog()
        self.sb.x.keys(wid, "ctrl+r")
        self.sb.wait_probe("the workspace", ev="load", path="/workspace")
        paths = [r["path"] for r in self.sb.requests()]
        # The reloaded start page probed the store first: it was the offline page that
        # reloaded, not a store page that was loaded.
        self.assertEqual(paths[0], "/robots.txt")
        self.assertLess(paths.index("/robots.txt"), paths.index("/workspace"))


class SavedCatalog(ProgramTest):

    def test_saved_catalog_shortcut_replaces_the_store_page_with_the_catalog(self):
        p, wid = self.started()
        probes = len(self.sb.requests(path="/robots.txt"))
        self.sb.x.keys(wid, "ctrl+shift+o")
        self.wait_saved_catalog_opened(wid, probes)
        # The catalog view: focus in the search field, "Try again" next to it.
        self.sb.x.keys(wid, "Tab", "Return")
        wait_until("the retry's probe", lambda: len(self.sb.requests(path="/robots.txt")) > probes)
        wait_until("the workspace again",
                   lambda: len(self.sb.probes(ev="load", path="/workspace")) == 2)


# The scanner pill's 1-pixel border, drawn in a colour of its own, all around a pill some 290 by
# 36 pixels.
PILL_BORDER = "#5b8cff"
PILL_BORDER_PIXELS = 400


class ScannerMode(ProgramTest):

    def scanner_menu_picture(self, p, wid, name):
        """A picture of the open Scanner menu, its one item lit, with the check mark or not."""
        menu = open_menu(self.sb, wid, p.pid, "Right", "Right", "Right", "Right",
                         keys=["Down"])
        path = picture(self.sb, menu, self.sb.root / f"{name}.png")
        close_menus(self.sb, wid, p.pid)
        return path

    def settings_file(self, p):
        """settings.json's content and inode (a replaced file has a new one), or Nones."""
        path = p.data_dir() / "settings.json"
        return (self.data_file(p, "settings.json"), path.stat().st_ino) if path.exists() \
            else (None, None)

    def wait_settings(self, p, value):
        wait_until(f"settings.json to hold {value}", lambda: self.settings_file(p)[0] == value)
        return self.settings_file(p)[1]

    def test_switching_twice_writes_settings_twice_and_ends_as_it_began(self):
        self.sb.page("store.test", "/workspace", PILL_PAGE)
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the page without a pill", ev="pill", on="false")
        unchecked = self.scanner_menu_picture(p, wid, "unchecked")
        self.assertEqual(self.settings_file(p), (None, None))

        self.sb.x.keys(wid, "ctrl+shift+s")
        self.sb.wait_probe("the pill", ev="pill", on="true")
        first_inode = self.wait_settings(p, {"scanner": True})
        checked = self.scanner_menu_picture(p, wid, "checked")
        self.assertGreater(differing_pixels(self.sb, unchecked, checked), 0,
                           "the check mark follows the switch")

        self.sb.x.keys(wid, "ctrl+shift+s")
        wait_until("the pill to go", lambda: len(self.sb.probes(ev="pill", on="false")) == 2)
        second_inode = self.wait_settings(p, {"scanner": False})
        self.assertNotEqual(first_inode, second_inode, "the file is replaced at each switch")
        self.assertEqual(differing_pixels(self.sb, unchecked,
                                          self.scanner_menu_picture(p, wid, "again")), 0)

        # The next start reads the stored value: off again, and a start after switching on
        # shows the pill and the checked item.
        self.sb.x.keys(wid, "ctrl+shift+s")
        self.sb.wait_probe("the pill", ev="pill", on="true")
        self.wait_settings(p, {"scanner": True})
        self.sb.x.close(wid)
        self.assertEqual(p.wait_exit(), 0)
        pills = len(self.sb.probes(ev="pill", on="true"))
        again = self.program()
        wid2 = again.window()
        wait_until("the pill at start",
                   lambda: len(self.sb.probes(ev="pill", on="true")) > pills)
        self.assertEqual(differing_pixels(
            self.sb, checked, self.scanner_menu_picture(again, wid2, "restarted")), 0)

    def test_switching_on_the_offline_page_shows_its_pill_and_keeps_the_page(self):
        p, wid = self.start_on_the_saved_catalog()
        self.assertLess(self.pixels_of_colour(wid, PILL_BORDER), 50)
        self.sb.x.keys(wid, "ctrl+shift+s")
        self.wait_settings(p, {"scanner": True})
        wait_until("the pill on the saved catalog",
                   lambda: self.pixels_of_colour(wid, PILL_BORDER) > PILL_BORDER_PIXELS)
        self.sb.x.keys(wid, "ctrl+shift+s")
        self.wait_settings(p, {"scanner": False})
        wait_until("the pill gone from the saved catalog",
                   lambda: self.pixels_of_colour(wid, PILL_BORDER) < 50)
        self.sb.x.keys(wid, "ctrl+shift+s")
        self.wait_settings(p, {"scanner": True})
        self.assertEqual(self.sb.requests(), [], "the offline page is not loaded again")
        self.sb.page("store.test", "/workspace", PILL_PAGE)
        self.sb.x.keys(wid, "Tab", "Return")   # "Try again" on the catalog view
        self.sb.wait_probe("the next store page in scanner mode", ev="pill", on="true")


class About(ProgramTest):

    def test_about_opens_a_box_that_leaves_the_window_usable(self):
        p, wid = self.started()
        documents = self.documents()
        choose(self.sb, wid, p.pid, ["Left"], ["Down"])   # Help, About Velmora
        box = wait_until("the About box", lambda: self.sb.x.find_window(
            "About Velmora", p.pid, viewable=True))
        drawn_picture(self.sb, box, self.sb.root / "about-drawn.png")
        if KEEP_DIR:   # a picture of the box with its frame, for the docs
            Path(KEEP_DIR).mkdir(parents=True, exist_ok=True)
            self.sb.x.picture_with_frame(box, Path(KEEP_DIR) / "about.png")
        self.settle(1.0)   # the time a menu action's load or hand-off would take
        self.assertEqual(self.documents(), documents, "About runs no menu action")
        self.assertEqual(self.sb.urls_opened(), [])
        # Not modal: the window still takes its shortcuts while the box is open.
        self.sb.x.keys(wid, "ctrl+4")
        self.sb.wait_probe("the cart", ev="load", path="/cart")
        self.sb.x.keys(box, "Return")   # its one button
        wait_until("the box to close", lambda: self.sb.x.find_window(
            "About Velmora", p.pid, viewable=True) is None)
        self.assertTrue(p.running())


if __name__ == "__main__":
    unittest.main()
