"""The start page in the real window: the store's workspace when the store answers, the saved
catalog from saved.json when it does not, read from the screen as a user's copy takes it."""

import json
import time
import unittest

from harness.clipboard import catalog_rows, page_text
from harness.program import ProgramTest, seed_data_file, wait_until

SAVED = {
    "at": "2026-03-04T14:05:00Z",
    "items": [
        {"slug": "usb-c-port", "name": "USB-C port", "category": "Charging",
         "variants": [{"sku": "UCP-1", "name": "Black", "base_price_cents": 450, "stock": "12"},
                      {"sku": "UCP-2", "name": "", "base_price_cents": None, "stock": ""}]},
        {"slug": "tag-test", "name": "<b>Bold</b> frame", "category": "Frames",
         "variants": [{"sku": "FR-9", "name": "", "base_price_cents": 12345,
                       "stock": "In stock"}]},
    ],
}
# The table as the saved catalog shows it: one line per variant, cells tab-separated.
ROWS = ["UCP-1\tUSB-C port — Black\t$4.50\t12",
        "UCP-2\tUSB-C port\tOn request\tUnknown",
        "FR-9\t<b>Bold</b> frame\t$123.45\tIn stock"]
ONLINE_NOTE = "The parts you viewed most recently, saved on this computer."
OFFLINE_NOTE = ("You are offline. These are the parts you viewed most recently, last saved "
                "Mar 4, 2026, 2:05 PM. Prices are base prices from then; your price and stock "
                "may differ, so check online before ordering.")


def lines(text):
    return [line.strip() for line in text.splitlines() if line.strip()]


class StoreDown(ProgramTest):
    store = False

    def seeded(self):
        seed_data_file(self.sb, "saved.json", json.dumps(SAVED))

    def shown(self):
        p = self.program(TZ="UTC")
        wid = p.window()
        text = page_text(self.sb, wid,
                         until=lambda t: "Saved catalog" in t, what="the saved catalog")
        return p, wid, text

    def test_the_start_page_shows_the_saved_catalog_when_the_store_cannot_be_reached(self):
        self.seeded()
        p, wid, text = self.shown()
        self.assertNotIn("Connecting to Velmora", text)
        self.assertIn(ONLINE_NOTE, lines(text))
        self.assertEqual(catalog_rows(text), ROWS)
        self.assertNotIn("Nothing saved yet", text)
        # Showing the catalog only reads the file.
        self.assertEqual(json.loads((p.data_dir() / "saved.json").read_text()), SAVED)

    def test_offline_the_note_says_so_with_the_time_of_the_last_save(self):
        self.seeded()
        self.sb.set_online(False)
        p, wid, text = self.shown()
        self.assertIn(OFFLINE_NOTE, lines(text))
        self.assertEqual(catalog_rows(text), ROWS)

    def test_with_nothing_saved_the_catalog_says_so(self):
        p, wid, text = self.shown()
        self.assertEqual(catalog_rows(text), [])
        self.assertIn("SKU\tPart\tBase price\tStock then", lines(text))
        self.assertIn("Nothing saved yet. Product pages you open while online are saved here "
                      "for when the network is down.", lines(text))
        self.assertFalse((p.data_dir() / "saved.json").exists())

    def test_a_probe_that_gets_no_answer_gives_up_and_shows_the_catalog(self):
        self.seeded()
        self.sb.start_silent_store()
        p = self.program(TZ="UTC")
        wid = p.window()
        started = time.monotonic()
        # Read once the probe waits at the listener (it gives up after 6 s): the page says so.
        wait_until("the probe at the silent listener", lambda: self.sb.silent_connections())
        waiting = page_text(self.sb, wid, what="the page while it probes")
        self.assertEqual(lines(waiting), ["Connecting to Velmora…"])
        text = page_text(self.sb, wid, until=lambda t: "Saved catalog" in t,
                         what="the saved catalog after the probe gave up", timeout=30)
        self.assertGreaterEqual(time.monotonic() - started, 3.0)
        self.assertEqual(catalog_rows(text), ROWS)


WORKSPACE = """<!doctype html><meta charset="utf-8"><title>workspace</title>
<script src="/__t.js"></script>
<script>report('arrived', { history: String(history.length) });</script>"""


class StoreUp(ProgramTest):

    def test_the_start_page_gives_way_to_the_workspace_and_leaves_no_history(self):
        self.sb.page("store.test", "/workspace", WORKSPACE)
        self.program().window()
        arrived = self.sb.wait_probe("the workspace", ev="arrived")
        self.assertEqual(arrived["top"], "true")
        self.assertEqual(arrived["history"], "1", "the start page replaced itself")
        self.assertEqual(self.documents(), ["/workspace"])
        probe = self.sb.requests(path="/robots.txt")
        self.assertEqual(len(probe), 1)
        self.assertEqual(probe[0]["headers"].get("sec-fetch-mode"), "no-cors")
        # The workspace comes on the connection that the probe opened, rather than paying for a
        # connection of its own.
        workspace = self.sb.requests(path="/workspace")
        self.assertEqual(workspace[0]["client_port"], probe[0]["client_port"])


if __name__ == "__main__":
    unittest.main()
