"""Full screen is never a trap: a page's full screen is not saved as the window's state, and Esc
and F11 always leave full screen, whoever entered it."""

import json
import unittest

from harness.program import ProgramTest, seed_data_file, wait_until
from harness.store_pages import store_page

FULL = "_NET_WM_STATE_FULLSCREEN"
# A button that asks for the page's full screen; the page reports each change.
WORKSPACE = store_page(
    '<button id="t" onclick="document.documentElement.requestFullscreen()">full screen</button>'
    "<script>document.addEventListener('fullscreenchange', () => report('fullscreen', "
    "{on: String(document.fullscreenElement !== null)}));</script>",
    "workspace")


class PageFullScreen(ProgramTest):

    def page_full_screen(self):
        """Starts the program and has the page enter its full screen with a click."""
        self.sb.page("store.test", "/workspace", WORKSPACE)
        p = self.program()
        wid = p.window()
        self.click_reported(wid, "t")
        self.sb.wait_probe("the page in full screen", ev="fullscreen", on="true")
        wait_until("the window full screen", lambda: FULL in self.sb.x.net_wm_state(wid))
        return p, wid

    def leaves_with(self, key):
        p, wid = self.page_full_screen()
        self.sb.x.keys(wid, key)
        wait_until("the window out of full screen",
                   lambda: FULL not in self.sb.x.net_wm_state(wid))
        self.sb.wait_probe("the page out of full screen", ev="fullscreen", on="false")

    def test_esc_leaves_a_pages_full_screen(self):
        self.leaves_with("Escape")

    def test_f11_leaves_a_pages_full_screen(self):
        self.leaves_with("F11")

    def test_a_pages_full_screen_is_not_saved_as_the_windows_state(self):
        p, wid = self.page_full_screen()
        self.settle()   # longer than the keeper waits before it writes
        self.sb.x.close(wid)
        self.assertEqual(p.wait_exit(), 0)
        state = json.loads((p.data_dir() / "window-state.json").read_text())
        self.assertFalse(state["main"]["fullscreen"])

        again = self.program()
        wid2 = again.window()
        self.settle()   # the time the window would take to go full screen
        self.assertNotIn(FULL, self.sb.x.net_wm_state(wid2))


class SavedFullScreen(ProgramTest):

    def leaves_with(self, key):
        """A full screen saved by an earlier version, which the page did not ask for."""
        seed_data_file(self.sb, "window-state.json", json.dumps({"main": {
            "width": 1000, "height": 700, "maximized": False, "visible": True,
            "decorated": True, "fullscreen": True}}))
        p = self.program()
        wid = p.window()
        wait_until("the window full screen", lambda: FULL in self.sb.x.net_wm_state(wid))
        self.sb.x.keys(wid, key)
        wait_until("the window out of full screen",
                   lambda: FULL not in self.sb.x.net_wm_state(wid))

    def test_esc_leaves_a_saved_full_screen(self):
        self.leaves_with("Escape")

    def test_f11_leaves_a_saved_full_screen(self):
        self.leaves_with("F11")

if __name__ == "__main__":
    unittest.main()
