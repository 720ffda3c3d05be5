"""A keyboard-wedge scanner's burst on the program's own pages, typed through the X server: the
saved catalog looks the code up, the error page opens the catalog searched for it, and a scan
as the start page goes on to the store is looked up there."""

import json
import os
import shutil
import unittest
from pathlib import Path

from harness.clipboard import focused_field_text, page_text
from harness.program import ProgramTest, seed_data_file
from harness.sandbox import wait_until

DOCS = Path(__file__).resolve().parents[3] / "docs"
SHOTS = os.environ.get("VELMORA_SCREENSHOTS") == "1"   # the pictures in docs/


def variant(sku, name, cents, stock):
    return {"sku": sku, "name": name, "base_price_cents": cents, "stock": stock}


# The screw set's own SKU is kept by its search together with its 30 bits, whose part name holds
# it too, and comes last: far below the first screen of the table.
KIT = "SCR-KIT-12"
SAVED = {
    "at": "2026-03-04T14:05:00Z",
    "items": [
        {"slug": "iphone-13-screen", "name": "iPhone 13 OLED screen", "category": "Screens",
         "variants": [variant("IP13-SCR-B", "Black", 8950, "4"),
                      variant("IP13-SCR-W", "White", 8950, "")]},
        {"slug": "screw-set", "name": f"Precision screw set {KIT}", "category": "Tools",
         "variants": [variant(f"{KIT}-T{k}", f"Torx T{k} bit", 120, "In stock")
                      for k in range(1, 31)] + [variant(KIT, "Full set", 2450, "7")]},
        {"slug": "pixel-7-battery", "name": "Pixel 7 battery", "category": "Batteries",
         "variants": [variant("PX7-BAT", "", 2190, "12")]},
    ],
}
UNKNOWN = "8K-22.A"
NOT_FOUND = f"Scanned {UNKNOWN}: no saved part has this SKU."
# offline.css: the tint of a scanned SKU's row (light).
SCANNED_TINT = "#dbe3f9"
# Most of a row of the table is its tint: the table is 976 pixels wide, a row 40 high.
MARKED_ROW_PIXELS = 15000

class OwnPages(ProgramTest):

    def catalog_as_start_page(self, scanner, focus="retry"):
        """The program started with the store down, on the saved catalog, with the store up
        again (it forwards only when a probe finds it) and the focus on "Try again" or, as the
        catalog puts it, in the search field."""
        seed_data_file(self.sb, "settings.json", json.dumps({"scanner": scanner}))
        seed_data_file(self.sb, "saved.json", json.dumps(SAVED))
        p, wid = self.start_on_the_saved_catalog()
        if focus == "retry":
            self.sb.x.keys(wid, "Tab")   # from the search field to "Try again"
        else:
            self.sb.x.activate(wid)
        return p, wid

    def error_page(self, scanner):
        """The program on the error page: started with the store down, then Go, Workspace."""
        seed_data_file(self.sb, "settings.json", json.dumps({"scanner": scanner}))
        seed_data_file(self.sb, "saved.json", json.dumps(SAVED))
        self.sb.stop_store()
        p = self.program()
        wid = p.window()
        self.wait_catalog_drawn(wid)
        self.sb.x.keys(wid, "ctrl+1")
        page_text(self.sb, wid, what="the error page",
                  until=lambda t: "https://store.test/workspace" in t and "Find a part" not in t)
        return p, wid

    def typed(self, wid, code, how):
        """Types the code and Enter into the window (None: whatever has the focus) as a scanner
        does, or as a person does."""
        if how == "burst":
            self.sb.x.keys(wid, *code, "Return", burst=True)
        else:
            self.sb.x.keys(wid, *code, "Return", apart_ms=80)

    def marked_pixels(self, wid):
        return self.pixels_of_colour(wid, SCANNED_TINT)

    def picture(self, wid, name):
        if SHOTS:
            shutil.copy(self.sb.x.picture_with_frame(wid, self.sb.root / name), DOCS / name)


# Each case: scanner mode, the code, how it is typed with the focus on "Try again" (or in the
# search field); whether the catalog then marks the code's row or says that no part has it, or
# "Try again" got the Enter.
CATALOG = {
    "a_burst_of_a_saved_sku_is_searched_and_its_row_shown_marked":
        dict(scanner=True, code=KIT, how="burst", found=True, picture="offline-scan-found.png"),
    "a_burst_of_an_unknown_code_says_no_saved_part_has_it":
        dict(scanner=True, code=UNKNOWN, how="burst", found=False,
             picture="offline-scan-not-found.png"),
    "a_burst_into_the_search_field_is_searched_whole_and_its_row_shown_marked":
        dict(scanner=True, code=KIT, how="burst", found=True, focus="field"),
    "slow_typing_of_the_same_keys_is_no_scan":
        dict(scanner=True, code=KIT, how="slow", pressed=True),
    "with_scanner_mode_off_a_burst_is_typing":
        dict(scanner=False, code=KIT, how="burst", pressed=True),
}


class CatalogScan(OwnPages):

    def check(self, scanner, code, how, found=None, pressed=False, picture=None, focus="retry"):
        p, wid = self.catalog_as_start_page(scanner, focus)
        self.assertLess(self.marked_pixels(wid), 100, "no row is marked before the scan")
        probes = len(self.sb.requests(path="/robots.txt"))
        self.typed(wid, code, how)
        if pressed:
            # The keys reached "Try again": its Enter probed the store and went on to it.
            self.sb.wait_probe("the workspace after Try again", ev="load", path="/workspace")
            self.assertEqual(self.sb.probes(ev="load", path="/workspace/scan"), [])
            return
        if found:
            wait_until("the scanned row in view, marked",
                       lambda: self.marked_pixels(wid) > MARKED_ROW_PIXELS)
        else:
            self.settle()   # the time a row would take to be marked
            self.assertLess(self.marked_pixels(wid), 100)
        if picture:
            self.picture(wid, picture)
        self.assertEqual(len(self.sb.requests(path="/robots.txt")), probes,
                         "no key reached the focused button: its Enter would have probed")
        # The focus is where it was: on "Try again", beside the search field that holds the
        # code, or in that field.
        self.assertEqual(
            focused_field_text(self.sb, wid, ["shift+Tab"] if focus == "retry" else []), code)
        text = page_text(self.sb, wid, what="the catalog after the scan")
        self.assertEqual(NOT_FOUND in text, not found, text)


def _catalog(case):
    return lambda self: self.check(**case)


for _name, _case in CATALOG.items():
    setattr(CatalogScan, f"test_{_name}", _catalog(_case))


class ErrorPageScan(OwnPages):

    def test_a_burst_opens_the_saved_catalog_searched_for_the_code(self):
        p, wid = self.error_page(scanner=True)
        self.typed(wid, KIT, "burst")
        wait_until("the saved catalog with the scanned row marked",
                   lambda: self.marked_pixels(wid) > MARKED_ROW_PIXELS)
        # The catalog put the focus in its search field.
        self.assertEqual(focused_field_text(self.sb, wid), KIT)

    def test_with_scanner_mode_off_a_burst_opens_nothing(self):
        p, wid = self.error_page(scanner=False)
        self.typed(wid, KIT, "burst")
        self.settle()   # the time a scan's page would take to open
        # The keys were typing: "Try again" had the Enter, and the store is still down.
        text = page_text(self.sb, wid, what="the error page again")
        self.assertIn("https://store.test/workspace", text)
        self.assertNotIn("Find a part", text)
        self.assertLess(self.marked_pixels(wid), 100)


class StoreBack(OwnPages):

    def test_a_scan_as_the_store_answers_again_is_looked_up_in_the_store(self):
        p, wid = self.catalog_as_start_page(scanner=True)
        self.sb.x.activate(wid)
        # The start page probes again 30 s after its first probe, finds the store and goes on
        # to it: the scan is typed the moment the probe reaches the store.
        probes = len(self.sb.requests(path="/robots.txt"))
        wait_until("the start page's next probe",
                   lambda: len(self.sb.requests(path="/robots.txt")) > probes,
                   timeout=45, interval=0.01)
        self.typed(None, KIT, "burst")   # the window has the focus already
        lookup = self.sb.wait_probe("the scan lookup", ev="load", path="/workspace/scan")
        self.assertEqual(lookup["search"], "?code=" + KIT)


if __name__ == "__main__":
    unittest.main()
