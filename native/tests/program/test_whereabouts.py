"""Where the clerk is and where a link goes: the address of the link under the pointer at the
window's lower edge (and where a link that leaves the window opens), Copy Page Address in the
Edit menu and the page's context menu, and the View menu's Back and Forward."""

import os
import shutil
import unittest
from pathlib import Path

from harness import accessibility
from harness.clipboard import clipboard_text
from harness.menus import popups
from harness.pictures import drawn_picture
from harness.program import ProgramTest, wait_until
from harness.store_pages import NEW_WINDOW_LINK_PAGE, store_page

DOCS = Path(__file__).resolve().parents[3] / "docs"

# Three links, each a large block at a known place; the page reports each one's centre.
LINKS_PAGE = store_page("""<style>a { display: block; width: 400px; padding: 20px; margin: 20px;
  font-size: 24px; }</style>
<a id="store" href="/cart?from=links">Cart</a>
<a id="other" href="https://other.test/pay">Pay</a>
<a id="mail" href="mailto:parts@store.test">Mail us</a>
<p id="none">No link here.</p>""", "links", targets=("store", "other", "mail"))

# name: (the link's id, what the window's lower edge says while the pointer is on it)
HINTS = {
    "store_link": ("store", "https://store.test/cart?from=links"),
    "another_sites_link": ("other", "Opens in your browser: https://other.test/pay"),
    "mail_link": ("mail", "Opens in another program: mailto:parts@store.test"),
}


class LinkStatus(ProgramTest, accessibility.WidgetsSeen):
    accessibility = True

    def setUp(self):
        super().setUp()
        self.a11y = accessibility.start_bus(self.sb)
        self.sb.page("store.test", "/workspace", LINKS_PAGE)

    def hover(self, wid, element_id):
        target = self.sb.wait_probe(f"the place of #{element_id}", ev="target", id=element_id)
        offset = self.sb.x.size(wid)[1] - int(target["height"])
        self.sb.x.point(wid, int(target["x"]), int(target["y"]) + offset)

    def status(self, p):
        texts = [a["text"] for a in self.seen(p, role="label")
                 if a.get("text", "").startswith(("https:", "Opens "))]
        return texts[0] if texts else None

    def test_the_lower_edge_says_where_each_link_goes_and_nothing_off_a_link(self):
        p = self.program(**self.a11y)
        wid = p.window()
        self.sb.wait_probe("the links", ev="load", path="/workspace")
        for name, (element_id, hint) in HINTS.items():
            with self.subTest(name):
                self.hover(wid, element_id)
                wait_until(f"the status {hint!r}", lambda: self.status(p) == hint)
                if name == "another_sites_link" and os.environ.get("VELMORA_SCREENSHOTS") == "1":
                    shutil.copy(self.sb.x.picture_with_frame(wid, self.sb.root / "link.png"),
                                DOCS / "link-status.png")
        width, height = self.sb.x.size(wid)
        self.sb.x.point(wid, width - 20, height // 2)
        wait_until("no status off the links", lambda: self.status(p) is None)
        self.assertEqual(self.sb.urls_opened(), [], "hovering opens nothing")


class Whereabouts(ProgramTest):

    def test_copy_page_address_from_the_edit_menu_and_the_context_menu(self):
        p, wid = self.started()
        self.sb.x.keys(wid, "ctrl+4")   # Go, Cart
        self.sb.wait_probe("the cart", ev="load", path="/cart", top="true")
        self.sb.x.keys(wid, "alt+e")
        wait_until("the Edit menu", lambda: popups(self.sb, p.pid))
        self.sb.x.keys(None, "d")   # Copy Page A_ddress
        wait_until("the address on the clipboard",
                   lambda: clipboard_text(self.sb) == "https://store.test/cart")

        self.sb.x.keys(wid, "ctrl+2")   # Go, Scan a part
        self.sb.wait_probe("the scan page", ev="load", path="/workspace/scan", top="true")
        width, height = self.sb.x.size(wid)
        self.sb.x.click(wid, width // 2, height // 2, button=3)
        wait_until("the context menu", lambda: popups(self.sb, p.pid))
        self.sb.x.keys(None, "Up", "Return")   # its last entry
        wait_until("the scan page's address on the clipboard",
                   lambda: clipboard_text(self.sb) == "https://store.test/workspace/scan")

    def test_the_view_menus_back_and_forward(self):
        self.sb.page("store.test", "/workspace", NEW_WINDOW_LINK_PAGE)
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the workspace", ev="load", path="/workspace", top="true")
        self.click_reported(wid, "t")
        self.sb.wait_probe("the requests page", ev="load", path="/workspace/requests", top="true")
        self.sb.x.keys(wid, "alt+v")
        menu = wait_until("the View menu", lambda: popups(self.sb, p.pid))[-1]
        if os.environ.get("VELMORA_SCREENSHOTS") == "1":
            drawn_picture(self.sb, menu, self.sb.root / "view-menu-drawn.png")
            shutil.copy(self.sb.x.picture_with_frame(wid, self.sb.root / "view.png"),
                        DOCS / "view-menu.png")
        self.sb.x.keys(None, "b")   # _Back
        wait_until("the workspace again", lambda: len(
            self.sb.probes(ev="load", path="/workspace", top="true")) == 2)
        self.sb.x.keys(wid, "alt+v")
        wait_until("the View menu", lambda: popups(self.sb, p.pid))
        self.sb.x.keys(None, "f")   # _Forward
        wait_until("the requests page again", lambda: len(
            self.sb.probes(ev="load", path="/workspace/requests", top="true")) == 2)
        self.assertEqual(len(self.sb.x.windows(p.pid)), 1)


if __name__ == "__main__":
    unittest.main()
