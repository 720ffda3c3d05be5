"""The download list: a close while a download runs asks first and stays unless the user says
Quit; the downloads of earlier runs are in the list after a restart, with Open and Show in
folder for what was saved, reached by Ctrl+Shift+Y and by Tools > Downloads."""

import os
import shutil
import unittest
from pathlib import Path

from harness import accessibility
from harness.menus import popups
from harness.program import ProgramTest, wait_until
from harness.store import PDF
from harness.store_pages import download_dir, files_in, hand_files_to_recorder, store_page

DOCS = Path(__file__).resolve().parents[3] / "docs"
QUESTION = "A download is in progress. Quit anyway?"

PAGE = store_page('<a id="t" href="/files/invoice-1042.pdf">Invoice 1042</a>'
                  '<a id="slow" href="/__stream?name=catalog.zip">Whole catalog</a>', "downloads",
                  targets=("t", "slow"))


class DownloadList(ProgramTest, accessibility.WidgetsSeen):

    accessibility = True

    def setUp(self):
        super().setUp()
        self.a11y = accessibility.start_bus(self.sb)
        self.downloads = download_dir(self.sb)
        hand_files_to_recorder(self.sb)
        self.sb.page("store.test", "/workspace", PAGE)

    def screenshot(self, wid, name):
        if os.environ.get("VELMORA_SCREENSHOTS") == "1":   # the pictures in docs/
            shutil.copy(self.sb.x.picture_with_frame(wid, self.sb.root / name), DOCS / name)

    def question(self, p):
        return wait_until("the question before quitting", lambda: self.sb.x.find_window(
            QUESTION, p.pid, viewable=True), timeout=30)

    def written(self):
        """What the running download has written: in its staging folder until it is complete."""
        return sum(f.stat().st_size for f in self.downloads.glob(".velmora-*/*"))

    def test_quit_while_a_download_runs_asks_first_and_the_list_outlives_the_restart(self):
        p = self.program(**self.a11y)
        wid = p.window()
        self.click_reported(wid, "t")
        saved = self.downloads / "invoice-1042.pdf"
        wait_until("the invoice saved", lambda: saved.is_file() and saved.read_bytes() == PDF)
        self.click_reported(wid, "slow")
        wait_until("the catalog being written", lambda: self.written() > 0)

        self.sb.x.keys(wid, "ctrl+q")
        question = self.question(p)
        self.screenshot(question, "quit-question.png")
        self.sb.x.keys(question, "Return")   # "Stay", the question's default
        wait_until("the question to go", lambda: self.sb.x.windows(p.pid) == [wid])
        before = self.written()
        self.settle()   # the time the program would take to end
        self.assertTrue(p.running(), "Stay keeps the program")
        self.assertGreater(self.written(), before, "and its download goes on")

        self.sb.x.keys(wid, "ctrl+q")
        self.sb.x.keys(self.question(p), "alt+q")   # "Quit"
        self.assertEqual(p.wait_exit(30), 0)
        self.assertEqual(files_in(self.downloads), ["invoice-1042.pdf"],
                         "the cancelled download left nothing")

        again = self.program(**self.a11y)
        wid2 = again.window()
        self.sb.x.keys(wid2, "ctrl+shift+y")
        shown = wait_until("the download list", lambda: self.sb.x.find_window(
            "Downloads", again.pid, viewable=True))

        def listed():
            texts = [a.get("text") or "" for a in self.seen(again, role="label")]
            names = [t for t in texts if t in ("invoice-1042.pdf", "catalog.zip")]
            return texts if names == ["catalog.zip", "invoice-1042.pdf"] else None

        texts = wait_until("both downloads in the list, the newest first", listed)
        details = [t for t in texts if " \u00b7 " in t]
        self.assertEqual(len(details), 2, texts)
        self.assertIn("Cancelled", details[0])
        self.assertIn(f"Done, {len(PDF)} bytes", details[1])   # the small test PDF
        self.assertEqual(texts.count(str(self.downloads)), 2, "where each went")
        self.screenshot(shown, "download-list.png")

        # Only the saved file has Open and Show in folder.
        self.assertEqual([b["name"] for b in self.seen(again, role="push button")
                          if b["name"] in ("Open", "Show in folder")], ["Open", "Show in folder"])
        self.click_seen(again, shown, "Open in the list", role="push button", name="Open")
        self.assertEqual(wait_until("the file handed to its application",
                                    self.sb.urls_opened), [str(saved)])

        # Escape hides the list; Tools > Downloads brings it back.
        self.sb.x.keys(shown, "Escape")
        wait_until("the list hidden", lambda: not self.sb.x.find_window(
            "Downloads", again.pid, viewable=True))
        self.sb.x.keys(wid2, "alt+t")
        wait_until("the Tools menu", lambda: popups(self.sb, again.pid))
        self.sb.x.keys(None, "Return")
        wait_until("the list from the menu", lambda: self.sb.x.find_window(
            "Downloads", again.pid, viewable=True))


    def test_a_saved_file_moved_away_since_is_told_and_offers_nothing_to_open(self):
        p = self.program(**self.a11y)
        wid = p.window()
        self.click_reported(wid, "t")
        saved = self.downloads / "invoice-1042.pdf"
        wait_until("the invoice saved", lambda: saved.is_file() and saved.read_bytes() == PDF)
        self.sb.x.keys(wid, "ctrl+q")
        self.assertEqual(p.wait_exit(30), 0)
        saved.rename(self.downloads.parent / "invoice-1042.pdf")   # the clerk filed it away

        again = self.program(**self.a11y)
        self.sb.x.keys(again.window(), "ctrl+shift+y")
        wait_until("the download list", lambda: self.sb.x.find_window(
            "Downloads", again.pid, viewable=True))
        wait_until("the invoice's line saying its file is gone", lambda: [
            a for a in self.seen(again, role="label") if (a.get("text") or "").endswith(
                f" \u00b7 Done, {len(PDF)} bytes \u00b7 File moved or deleted")])
        self.assertEqual([b["name"] for b in self.seen(again, role="push button")
                          if b["name"] in ("Open", "Show in folder")], [],
                         "Open would open nothing, without a word")

if __name__ == "__main__":
    unittest.main()
