"""One view, no lost page: store links that ask for a new window keep the page they leave in
the back history; the history and loading keys and mouse buttons work in the web view."""

import os
import shutil
import unittest
from pathlib import Path

from harness.pictures import picture
from harness.program import ProgramTest, wait_until
from harness.store_pages import NEW_WINDOW_LINK_PAGE, store_page

DOCS = Path(__file__).resolve().parents[3] / "docs"


class History(ProgramTest):

    def loads(self, path):
        return len(self.sb.probes(ev="load", path=path, top="true"))

    def wait_loads(self, path, count):
        wait_until(f"{path} loaded {count} times", lambda: self.loads(path) >= count, timeout=30)

    def start_on_a_second_page(self):
        """The workspace, then /workspace/requests reached through a target=_blank link."""
        self.sb.page("store.test", "/workspace", NEW_WINDOW_LINK_PAGE)
        p = self.program()
        wid = p.window()
        self.wait_loads("/workspace", 1)
        self.click_reported(wid, "t")
        self.wait_loads("/workspace/requests", 1)
        return p, wid

    def test_a_new_window_link_keeps_the_page_it_leaves_to_go_back_to(self):
        p, wid = self.start_on_a_second_page()
        self.sb.x.keys(wid, "alt+Left")
        self.wait_loads("/workspace", 2)
        self.sb.x.keys(wid, "alt+Right")
        self.wait_loads("/workspace/requests", 2)
        self.assertEqual(len(self.sb.x.windows(p.pid)), 1, "no second window")
        self.assertEqual(self.sb.urls_opened(), [])

    def test_middle_click_and_ctrl_click_keep_the_page_too(self):
        p, wid = self.start_on_a_second_page()
        target = self.sb.wait_probe("the link's place", ev="target", id="t")
        x, y = int(target["x"]), int(target["y"]) + self.sb.x.size(wid)[1] - int(target["height"])
        for n, click in enumerate(({"button": 2}, {"holding": "ctrl"}), start=2):
            with self.subTest(click=click):
                self.sb.x.keys(wid, "alt+Left")
                self.wait_loads("/workspace", n)
                self.sb.x.click(wid, x, y, **click)
                self.wait_loads("/workspace/requests", n)
        self.assertEqual(len(self.sb.x.windows(p.pid)), 1, "no second window")
        self.assertEqual(self.sb.urls_opened(), [])

    def test_back_and_forward_keys_and_mouse_buttons(self):
        p, wid = self.start_on_a_second_page()
        steps = [("key", "XF86Back", "/workspace"), ("key", "XF86Forward", "/workspace/requests"),
                 ("button", "8", "/workspace"), ("button", "9", "/workspace/requests")]
        for kind, which, path in steps:
            count = self.loads(path) + 1
            if kind == "key":
                self.sb.x.keys(wid, which)
            else:
                self.sb.x.click(wid, 400, 400, button=which)
            self.wait_loads(path, count)

    def test_f5_reloads_the_page(self):
        p, wid = self.started()
        self.sb.x.keys(wid, "F5")
        self.wait_loads("/workspace", 2)

    def test_the_start_page_has_no_history_to_go_back_to(self):
        self.sb.stop_store()
        p = self.program()
        wid = p.window()
        self.wait_catalog_drawn(wid)
        self.sb.x.keys(wid, "alt+Left", "XF86Back")
        self.settle()   # the time a navigation or an end would take
        self.assertTrue(p.running())
        self.wait_catalog_drawn(wid)

    def test_escape_stops_a_page_that_answers_late(self):
        self.sb.page("store.test", "/workspace", NEW_WINDOW_LINK_PAGE.replace(
            "/workspace/requests", "/__slow?seconds=20").replace(' target="_blank"', ""))
        p = self.program()
        wid = p.window()
        self.wait_loads("/workspace", 1)
        self.click_reported(wid, "t")
        wait_until("the slow page to be asked for", lambda: self.sb.requests(path="/__slow"))
        self.sb.x.keys(wid, "Escape")
        # The store answers after 20 s; a load that was not stopped would show it by then.
        self.settle(28)
        self.assertEqual(self.sb.probes(ev="load", path="/__slow"), [])
        self.assertEqual(self.sb.probes(ev="hide"), [], "the page the user was on stays")

    def line_pixels(self, wid, top):
        """How many pixels of the two rows under the menu (the page's white top margin, where
        the load line lies) are not white."""
        shot = picture(self.sb, wid, self.sb.root / "line.png")
        width = self.sb.x.size(wid)[0]
        r = self.sb.run(["convert", str(shot), "-crop", f"{width}x2+0+{top}", "+repage",
                         "-fx", "r*g*b == 1 ? 0 : 1", "-format", "%[fx:round(mean*w*h)]",
                         "info:"])
        return int(float(r.stdout))

    def test_the_load_line_shows_while_a_page_loads_and_goes_when_it_is_loaded(self):
        self.sb.page("store.test", "/workspace",
                     store_page('<a id="t" href="/__slow?until=answer">Orders</a>', "orders"))
        p = self.program()
        wid = p.window()
        self.wait_loads("/workspace", 1)
        target = self.sb.wait_probe("the link's place", ev="target", id="t")
        top = self.sb.x.size(wid)[1] - int(target["height"])
        wait_until("the loaded page without the line", lambda: self.line_pixels(wid, top) == 0)
        self.click_reported(wid, "t")
        wait_until("the slow page to be asked for", lambda: self.sb.requests(path="/__slow"))
        wait_until("the load line to show", lambda: self.line_pixels(wid, top))
        (self.sb.root / "state" / "answer").touch()
        self.wait_loads("/__slow", 1)
        wait_until("the line to go", lambda: self.line_pixels(wid, top) == 0)

    def test_the_load_line_stands_out_on_a_dark_header(self):
        header = ('<style>body { margin: 0 } header { background: #0b1f4d; color: #fff; '
                  'height: 120px; padding: 40px }</style><header>'
                  '<a id="t" href="/__slow?until=answer" style="color: #fff">Orders</a></header>')
        self.sb.page("store.test", "/workspace", store_page(header, "dark header"))
        p = self.program()
        wid = p.window()
        self.wait_loads("/workspace", 1)
        self.assertEqual(self.pixels_of_colour(wid, "#ffb000"), 0, "no line while nothing loads")
        self.click_reported(wid, "t")
        wait_until("the slow page to be asked for", lambda: self.sb.requests(path="/__slow"))
        # The amber line, in its dark outline, over the dark-blue header.
        wait_until("the amber line", lambda: self.pixels_of_colour(wid, "#ffb000") > 100)
        if os.environ.get("VELMORA_SCREENSHOTS") == "1":   # the picture in docs/
            shutil.copy(self.sb.x.picture_with_frame(wid, self.sb.root / "load.png"),
                        DOCS / "load-line.png")
        (self.sb.root / "state" / "answer").touch()
        self.wait_loads("/__slow", 1)
        wait_until("the line to go", lambda: self.pixels_of_colour(wid, "#ffb000") == 0)


if __name__ == "__main__":
    unittest.main()
