"""The store's session survives a restart and a killed program: cookies are kept on disk, in
the web view's own folder, which only the user can read."""

import os
import signal
import stat
import unittest

from harness.program import ProgramTest, wait_until

COOKIE_PAGE = """<!doctype html><meta charset="utf-8"><script src="/__t.js"></script>
<script>document.cookie = 'session=trade-4711; Max-Age=31536000; Secure; Path=/';
report('cookie-set');</script>"""


class Session(ProgramTest):

    def cookie_sent_with_the_workspace(self):
        return [r["headers"].get("cookie", "") for r in self.sb.requests(path="/workspace")]

    def start_and_set_the_cookie(self):
        self.sb.page("store.test", "/workspace", COOKIE_PAGE)
        p, wid = self.started()
        self.sb.wait_probe("the cookie to be set", ev="cookie-set")
        # The page's next request carries it: the engine has it.
        wait_until("a request with the cookie", lambda: any(
            "session=trade-4711" in r["headers"].get("cookie", "")
            for r in self.sb.requests(path="/__probe")))
        return p, wid

    def restart_and_check(self):
        before = len(self.sb.requests(path="/workspace"))
        p = self.program()
        p.window()
        wait_until("the workspace asked for again",
                   lambda: len(self.sb.requests(path="/workspace")) > before)
        first = self.cookie_sent_with_the_workspace()[before]
        self.assertIn("session=trade-4711", first, "the first store page has the session")
        return p

    def test_the_session_survives_quit_and_a_new_start(self):
        p, wid = self.start_and_set_the_cookie()
        self.sb.x.keys(wid, "ctrl+q")
        self.assertEqual(p.wait_exit(30), 0)
        self.restart_and_check()

    def test_the_session_survives_a_killed_program(self):
        p, wid = self.start_and_set_the_cookie()
        os.killpg(p.pid, signal.SIGKILL)
        p.wait_exit(30)
        self.restart_and_check()

    def test_the_web_view_folder_is_the_users_alone(self):
        p, wid = self.start_and_set_the_cookie()
        folder = p.data_dir() / "webview"
        wait_until("the cookie store", lambda: any(folder.rglob("cookies*")))
        self.assertEqual(stat.S_IMODE(folder.stat().st_mode), 0o700)


if __name__ == "__main__":
    unittest.main()
