"""What appears while the clerk works lies over the page and moves nothing in it: the element
under the pointer stays under it when a download starts or the find bar opens, and the
window's size is the window's, whatever bars show when it closes."""

import os
import shutil
import unittest
from pathlib import Path

from harness.program import ProgramTest, wait_until
from harness.store_pages import download_dir, invoice_page

DOCS = Path(__file__).resolve().parents[3] / "docs"

# An invoice column of 40 rows. The page reports the row the pointer is over, and where in the
# page's view the pointer is; "d" starts a slow download as a page's script would.
ROWS_PAGE = """<!doctype html><meta charset="utf-8"><title>Invoices</title>
<script src="/__t.js"></script>
<style>body { margin: 0; font: 16px sans-serif; }
div { height: 40px; border-bottom: 1px solid #ccc; }</style>
<body><script>
for (let i = 0; i < 40; ++i) {
  const row = document.body.appendChild(document.createElement('div'));
  row.id = 'r' + i;
  row.textContent = 'Invoice ' + (1000 + i);
}
addEventListener('load', () => report('load', { height: String(innerHeight) }));
addEventListener('mousemove', (e) => report('under', {
  id: e.target.id, y: String(e.clientY), height: String(innerHeight) }));
addEventListener('blur', () => report('blur'));
addEventListener('keydown', (e) => {
  if (e.key !== 'd') return;
  const a = document.createElement('a');
  a.href = '/__stream?name=price-list.csv';
  a.click();
});
</script></body>"""


class TheElementUnderThePointer(ProgramTest):

    def test_stays_when_a_download_starts_and_when_the_find_bar_opens(self):
        downloads = download_dir(self.sb)
        self.sb.page("store.test", "/workspace", ROWS_PAGE)
        p, wid = self.started()
        view_height = int(self.sb.wait_probe("the page's load", ev="load")["height"])
        # Row 10's middle, in the window: the page fills it below the menu bar.
        menu = self.sb.x.size(wid)[1] - view_height
        x, y = 200, 10 * 41 + 20
        wiggle = [1]

        def under(what):
            """Moves the pointer a pixel sideways, which the page reports with the element
            under it and the pointer's height in the page's view."""
            before = len(self.sb.probes(ev="under"))
            wiggle[0] = -wiggle[0]
            self.sb.x.point(wid, x + wiggle[0], y + menu)
            return wait_until(f"the page to report the pointer {what}",
                              lambda: self.sb.probes(ev="under")[before:])[-1]

        self.sb.x.activate(wid)
        first = under("on row 10")
        self.assertEqual((first["id"], int(first["y"])), ("r10", y))

        def appeared(what, start, shown):
            with self.subTest(what):
                start()
                shown()
                self.settle(0.5)   # the time a bar would take to push the page aside
                now = under(f"after {what}")
                self.assertEqual((now["id"], int(now["y"]), int(now["height"])),
                                 ("r10", y, view_height), f"{what} moved the page")

        appeared("the download starts", lambda: self.sb.x.keys(None, "d"),
                 lambda: wait_until("the download being written", lambda: [
                     f for f in downloads.glob(".velmora-*/*") if f.stat().st_size > 0]))
        appeared("the find bar opens", lambda: self.sb.x.keys(None, "ctrl+shift+f"),
                 lambda: self.sb.wait_probe("the find bar to take the keyboard", ev="blur"))
        if os.environ.get("VELMORA_SCREENSHOTS") == "1":   # the picture in docs/
            shutil.copy(self.sb.x.picture_with_frame(wid, self.sb.root / "downloads.png"),
                        DOCS / "downloads.png")


class TheWindowsSize(ProgramTest):

    def test_is_the_same_after_a_restart_with_the_download_bar_and_the_find_bar_open(self):
        downloads = download_dir(self.sb)
        self.sb.page("store.test", "/workspace", invoice_page())
        p, wid = self.started()
        self.click_reported(wid, "t")
        wait_until("the invoice saved", lambda: (downloads / "invoice-1042.pdf").is_file())
        self.sb.x.keys(wid, "ctrl+shift+f")
        # A size of the user's own, given while both bars show.
        self.sb.x.resize(wid, 1100, 760)
        wait_until("the window resized", lambda: self.sb.x.size(wid) == (1100, 760))
        size = self.sb.x.size(wid)
        # The new width, as X has it too, marks the write that followed the resize.
        wait_until("the window's state saved with its new width", lambda: (
            self.data_file(p, "window-state.json") or {}).get("main", {}).get("width") == size[0])
        self.sb.x.close(wid)
        self.assertEqual(p.wait_exit(), 0)

        again, wid2 = self.started()
        self.assertEqual(self.sb.x.size(wid2), size)


if __name__ == "__main__":
    unittest.main()
