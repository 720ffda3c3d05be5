"""A keyboard-wedge scanner's burst of keys on a store page, typed through the X server."""

import json
import unittest

from harness.program import ProgramTest, seed_data_file

CODE = "8K-22.A"

# Reports every key the page itself sees, and what its search field holds.
KEYS_PAGE = """<!doctype html><meta charset="utf-8"><title>keys</title>
<script src="/__t.js"></script>
<body><h1>Workspace</h1><input id="q" type="search">
<script>
addEventListener('keydown', (e) => navigator.sendBeacon('/__probe?' + new URLSearchParams({
  ev: 'key', key: e.key, field: document.getElementById('q').value })));
if (FOCUS_FIELD) document.getElementById('q').focus();
report('ready');
</script></body>"""


class ScannerBurst(ProgramTest):

    def start(self, scanner, focus_field=False):
        seed_data_file(self.sb, "settings.json", json.dumps({"scanner": scanner}))
        self.sb.page("store.test", "/workspace",
                     KEYS_PAGE.replace("FOCUS_FIELD", json.dumps(focus_field)))
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the store page", ev="ready")
        return p, wid

    def scan(self, wid):
        """Types the code as a scanner does: one burst of characters, then Enter."""
        self.sb.x.keys(wid, *CODE, "Return", burst=True)

    def page_saw(self):
        """The characters the page saw, sorted: beacons may arrive in any order."""
        return sorted(p["key"] for p in self.sb.probes(ev="key") if len(p["key"]) == 1)

    def test_a_burst_looks_the_code_up_and_the_page_sees_only_its_first_characters(self):
        p, wid = self.start(scanner=True)
        self.scan(wid)
        lookup = self.sb.wait_probe("the scan lookup", ev="load", path="/workspace/scan")
        self.assertEqual(lookup["search"], "?code=" + CODE)
        self.assertEqual(self.page_saw(), sorted(CODE[:3]))
        self.assertNotIn("Enter", [p["key"] for p in self.sb.probes(ev="key")])

    def test_a_burst_into_a_search_field_reaches_the_field_untouched(self):
        p, wid = self.start(scanner=True, focus_field=True)
        self.scan(wid)
        self.sb.wait_probe("the Enter in the field", ev="key", key="Enter")
        self.settle()   # the time a stray key's beacon or a load of the scan page would take
        self.assertEqual(self.page_saw(), sorted(CODE))
        self.assertEqual(self.sb.probes(ev="key", key="Enter")[-1]["field"], CODE)
        self.assertEqual(self.sb.probes(ev="load", path="/workspace/scan"), [])

    def test_with_scanner_mode_off_a_burst_is_ordinary_typing(self):
        p, wid = self.start(scanner=False)
        self.scan(wid)
        self.sb.wait_probe("the Enter on the page", ev="key", key="Enter")
        self.settle()   # the time a stray key's beacon or a load of the scan page would take
        self.assertEqual(self.page_saw(), sorted(CODE))
        self.assertEqual(self.sb.probes(ev="load", path="/workspace/scan"), [])


if __name__ == "__main__":
    unittest.main()
