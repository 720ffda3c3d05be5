"""The View menu's zoom, by its keys and by Ctrl+wheel, kept across restarts; Edit, Find in
Page with its keys; and the menus opened with Alt and their letters."""

import json
import os
import shutil
import unittest
from pathlib import Path

from harness import accessibility
from harness.menus import popups
from harness.program import ProgramTest, wait_until

DOCS = Path(__file__).resolve().parents[3] / "docs"


class Zoom(ProgramTest):

    def widths(self):
        """The widths the workspace reported, at each load and resize, in order."""
        return [p["width"] for p in self.sb.probes(path="/workspace") if p["ev"] in ("load",
                                                                                      "resize")]

    def wait_width(self, width):
        # At 125 % the 1280-pixel web view holds a page 1024 CSS pixels wide.
        wait_until(f"the page {width} CSS pixels wide", lambda: self.widths()[-1:] == [width])

    def restarted(self, p, wid):
        self.sb.x.close(wid)
        self.assertEqual(p.wait_exit(), 0)
        loads = len(self.sb.probes(ev="load", path="/workspace"))
        again = self.program()
        wid = again.window()
        wait_until("the workspace again",
                   lambda: len(self.sb.probes(ev="load", path="/workspace")) > loads)
        return again, wid

    def test_zoom_in_twice_is_kept_and_actual_size_is_the_next_start_too(self):
        p, wid = self.started()
        self.assertEqual(self.widths(), ["1280"])
        self.sb.x.keys(wid, "ctrl+plus")
        self.wait_width("1163")   # 110 %: 1280 / 1.1, rounded down
        self.sb.x.keys(wid, "ctrl+equal")
        self.wait_width("1024")   # 125 %
        self.assertEqual(json.loads((p.data_dir() / "zoom.json").read_text()), {"level": 1.25})
        self.assertEqual(json.loads((p.data_dir() / "settings.json").read_text())
                         if (p.data_dir() / "settings.json").exists() else None, None,
                         "settings.json is not written for the zoom")

        p, wid = self.restarted(p, wid)
        self.assertEqual(self.widths()[-1], "1024", "the next start is at 125 %")
        self.sb.x.keys(wid, "ctrl+0")
        self.wait_width("1280")
        self.sb.x.keys(wid, "ctrl+minus")
        self.wait_width("1422")   # 90 %
        self.sb.x.keys(wid, "ctrl+0")
        self.wait_width("1280")

        p, wid = self.restarted(p, wid)
        self.assertEqual(self.widths()[-1], "1280", "the next start is at 100 %")

    def test_ctrl_and_the_wheel_zoom_and_the_wheel_alone_scrolls(self):
        p, wid = self.started()
        width, height = self.sb.x.size(wid)
        middle = (width // 2, height // 2)
        self.sb.x.click(wid, *middle, button=4, holding="ctrl")   # the wheel's turn up
        self.wait_width("1163")
        self.sb.x.click(wid, *middle, button=5, holding="ctrl", times=2)
        self.wait_width("1422")
        self.assertEqual(json.loads((p.data_dir() / "zoom.json").read_text()), {"level": 0.9})
        self.sb.x.click(wid, *middle, button=5)   # no Ctrl: an ordinary scroll
        self.settle()   # the time a zoom by the plain wheel would take
        self.assertEqual(json.loads((p.data_dir() / "zoom.json").read_text()), {"level": 0.9})
        self.assertEqual(self.widths()[-1], "1422")

    def test_a_bad_zoom_file_starts_at_actual_size(self):
        data = self.sb.root / "data" / "tech.velmora.desktop"
        data.mkdir(parents=True)
        (data / "zoom.json").write_text('{"level": "big"}')
        self.started()
        self.assertEqual(self.widths(), ["1280"])
        self.assertEqual((data / "zoom.json").read_text(), '{"level": "big"}')


# Three hits of "gasket"; the page reports where its selection is whenever it changes. It is
# slow to answer a Ctrl press, as a busy page is: the Ctrl of Ctrl+Shift+F comes back from it
# only once the find bar has the focus.
FIND_PAGE = """<!doctype html><meta charset="utf-8"><title>orders</title>
<script src="/__t.js"></script>
<h1>Orders</h1>
<p>Order 1: <span id="m1">gasket</span> set.</p>
<p>Order 2: screen, <span id="m2">Gasket</span> kit.</p>
<p>Order 3: battery and <span id="m3">gasket</span>.</p>
<input id="f">
<script>
document.addEventListener('selectionchange', () => {
  const s = getSelection();
  const node = s.anchorNode;
  const el = node && (node.nodeType === 1 ? node : node.parentElement);
  report('selection', { at: (el && el.id) || '', text: s.toString() });
});
addEventListener('keydown', (e) => {
  report('key', { key: e.key });
  const busy = performance.now() + (e.key === 'Control' ? 300 : 0);
  while (performance.now() < busy);
});
// The page has the keyboard again (the find bar gave the focus back).
addEventListener('focus', () => report('focus'));
report('load');
</script>"""


class FindInPage(ProgramTest):
    accessibility = True   # the find bar is read as a screen reader reads it

    def setUp(self):
        super().setUp()
        self.a11y = accessibility.start_bus(self.sb)
        self.sb.page("store.test", "/workspace", FIND_PAGE)

    def selected(self):
        reports = self.sb.probes(ev="selection")
        return reports[-1]["at"] if reports else None

    def wait_selected(self, at):
        wait_until(f"the match in #{at} selected", lambda: self.selected() == at)
        self.assertEqual(self.sb.probes(ev="selection")[-1]["text"].lower(), "gasket")

    def find_bar(self, p):
        """The find bar as the window shows it: the text in its field, the count beside it
        and whether it shows; None before the program's widgets can be read."""
        bars = accessibility.find(accessibility.tree(self.sb, self.a11y, p.pid), lambda node: [
            c["role"] for c in node["children"]] == ["text", "label"])
        if not bars:
            return None
        field, count = bars[0]["children"]
        return {"field": field["text"], "count": count["name"],
                "showing": "showing" in field["states"]}

    def wait_bar(self, p, **expected):
        last = [None]

        def shows():
            last[0] = self.find_bar(p)
            return last[0] and all(last[0][k] == v for k, v in expected.items())

        try:
            wait_until(f"the find bar showing {expected}", shows)
        except AssertionError as e:
            raise AssertionError(f"{e}; it shows {last[0]}") from None

    def test_f3_steps_through_the_three_matches_and_shift_f3_goes_back(self):
        p, wid = self.started(**self.a11y)
        self.sb.x.keys(wid, "ctrl+shift+f")
        self.sb.x.keys(None, *"gasket", apart_ms=40)
        self.wait_selected("m1")
        self.wait_bar(p, field="gasket", count="1 of 3", showing=True)
        for key, at, count in (("F3", "m2", "2 of 3"),
                               ("Return", "m3", "3 of 3"),   # Enter in the field: the next one too
                               ("F3", "m1", "1 of 3"),       # three hits: round to the first again
                               ("shift+F3", "m3", "3 of 3"),
                               ("shift+Return", "m2", "2 of 3")):
            self.sb.x.keys(None, key)
            self.wait_selected(at)
            self.wait_bar(p, count=count)
        if os.environ.get("VELMORA_SCREENSHOTS") == "1":   # the picture in docs/
            shutil.copy(self.sb.x.picture_with_frame(wid, self.sb.root / "find-bar.png"),
                        DOCS / "find-bar.png")

        # A new text in the field counts again, from the top of the page, whatever the page had
        # selected.
        for text, count in (("battery", "1 of 1"),
                            ("ORDER", "1 of 4"),   # the heading first, in any case
                            ("zebra", "No matches")):
            self.sb.x.keys(None, "ctrl+a")
            self.sb.x.keys(None, *text, apart_ms=40)
            self.wait_bar(p, field=text, count=count)
        # The page never saw the keys typed into the find bar, only the modifiers held for the
        # shortcuts.
        self.assertLessEqual({k["key"] for k in self.sb.probes(ev="key")}, {"Control", "Shift"})

    def test_escape_closes_the_bar_and_the_next_key_reaches_the_page(self):
        p, wid = self.started(**self.a11y)
        self.sb.x.keys(wid, "ctrl+shift+f")
        self.sb.x.keys(None, *"gasket", apart_ms=40)
        self.wait_bar(p, count="1 of 3", showing=True)
        # The key typed right after Escape, in the same run of keys, reaches the page.
        focused = len(self.sb.probes(ev="focus"))
        self.sb.x.keys(None, "Escape", "q", apart_ms=20)
        self.wait_bar(p, showing=False)
        wait_until("the page to have the focus again",
                   lambda: len(self.sb.probes(ev="focus")) > focused)
        wait_until("the key typed after Escape in the page",
                   lambda: "q" in {k["key"] for k in self.sb.probes(ev="key")})
        self.wait_bar(p, field="gasket")   # the field never got the key

        # F3 opens the bar again, with its text.
        self.sb.x.keys(None, "F3")
        self.wait_bar(p, field="gasket", showing=True)

    def test_f3_alone_opens_the_bar_and_ctrl_f_stays_the_catalog_search(self):
        p, wid = self.started(**self.a11y)
        self.sb.x.keys(wid, "F3")
        self.sb.x.keys(None, *"gasket", apart_ms=40)
        self.wait_selected("m1")
        self.wait_bar(p, field="gasket", count="1 of 3", showing=True)
        self.sb.x.keys(wid, "ctrl+f")
        self.sb.wait_probe("the catalog search", ev="load", path="/search")


class Mnemonics(ProgramTest):

    def test_alt_and_a_letter_open_a_menu_and_a_letter_chooses_its_item(self):
        p, wid = self.started()
        self.sb.x.keys(wid, "alt+f")
        wait_until("the File menu", lambda: popups(self.sb, p.pid))
        self.sb.x.keys(None, "r")   # Reload
        wait_until("the workspace reloaded",
                   lambda: len(self.sb.probes(ev="load", path="/workspace")) == 2)
        wait_until("the menu closed", lambda: not popups(self.sb, p.pid))

        self.sb.x.keys(wid, "alt+g")
        wait_until("the Go menu", lambda: popups(self.sb, p.pid))
        self.sb.x.keys(None, "c")   # Cart
        self.sb.wait_probe("the cart", ev="load", path="/cart")


if __name__ == "__main__":
    unittest.main()
