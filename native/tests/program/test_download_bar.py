"""The download bar under the menu, read as assistive technologies read it: a download the store
cuts off or the user cancels leaves no partial file and says how it ended; a finished one's
"Open" and "Show in folder" hand the file and its folder to the desktop's applications (or
the file to the file manager, where there is one)."""

import unittest

from harness import accessibility
from harness.program import ProgramTest, wait_until
from harness.store import PDF
from harness.store_pages import (STREAM_PAGE, download_dir, files_in, hand_files_to_recorder,
                                 invoice_page, start_file_manager)


class DownloadBar(ProgramTest, accessibility.WidgetsSeen):

    accessibility = True

    def setUp(self):
        super().setUp()
        self.a11y = accessibility.start_bus(self.sb)
        self.downloads = download_dir(self.sb)

    def start_on(self, html):
        self.sb.page("store.test", "/workspace", html)
        p = self.program(**self.a11y)
        wid = p.window()
        self.sb.wait_probe("the store page", ev="load", path="/workspace")
        return p, wid

    def labels(self, p):
        return [a.get("text") for a in self.seen(p, role="label")]

    def buttons(self, p):
        return [a["name"] for a in self.seen(p, role="push button")]

    def start_stream(self, p, wid, link, name):
        """Clicks the link of a slow download where it is now (the bar above the page moves
        it) and waits until it is being written (in the download's own staging folder)."""
        self.click_seen(p, wid, f"the link {link!r}", web=True, role="link", name=link)
        return wait_until(f"{name} being written", lambda: [
            f.name for f in self.downloads.rglob("*") if f.is_file() and f.stat().st_size > 0])

    def test_a_download_cut_off_or_cancelled_leaves_no_partial_file(self):
        cases = [
            # the link, its file, whether the user cancels it (else the store cuts it off),
            # what the bar says then
            ("Price list", "price-list.csv", False, "Connection terminated unexpectedly"),
            ("Whole catalog", "catalog.zip", True, "Cancelled"),
        ]
        p, wid = self.start_on(STREAM_PAGE)
        for link, name, cancelled, said in cases:
            with self.subTest(link):
                self.start_stream(p, wid, link, name)
                row = self.wait_seen(p, f"{name} in the bar", role="label", text=name)
                if cancelled:
                    cancel = self.wait_seen(p, "the Cancel button", role="push button",
                                            name="Cancel")
                    self.assertLess(abs(cancel["box"][1] - row["box"][1]), row["box"][3],
                                    "Cancel is on the download's line")
                    accessibility.click(self.sb, wid, cancel)
                else:
                    (self.sb.root / "state" / "cut").touch()
                wait_until(f"the bar to say {said!r}", lambda: said in self.labels(p))
                wait_until("no file left in the download folder",
                           lambda: files_in(self.downloads) == [])
                self.assertNotIn("Cancel", self.buttons(p), "nothing runs any more")
                self.assertNotIn("Open", self.buttons(p), "nothing to open")
        self.settle()   # the time a file left behind would take to show up
        self.assertEqual(files_in(self.downloads), [])
        self.assertEqual(self.sb.urls_opened(), [])

    def test_a_running_download_has_no_x_that_would_cancel_it_unasked(self):
        p, wid = self.start_on(STREAM_PAGE)
        self.start_stream(p, wid, "Whole catalog", "catalog.zip")
        cancel = self.wait_seen(p, "the Cancel button", role="push button", name="Cancel")
        # "Remove from the bar" on a running line would end the download and remove its file.
        self.assertNotIn("\u00d7", self.buttons(p), "only Cancel ends a running download")
        accessibility.click(self.sb, wid, cancel)
        wait_until("the bar to say it was cancelled", lambda: "Cancelled" in self.labels(p))
        self.click_seen(p, wid, "the ended line's \u00d7", role="push button", name="\u00d7")
        wait_until("the line gone from the bar", lambda: "catalog.zip" not in self.labels(p))

    def test_open_and_show_in_folder_hand_the_file_and_its_folder_over(self):
        hand_files_to_recorder(self.sb)
        p, wid = self.start_on(invoice_page())
        self.click_reported(wid, "t")
        saved = self.downloads / "invoice-1042.pdf"
        wait_until("the invoice saved", lambda: saved.is_file() and saved.read_bytes() == PDF)

        def press(button):
            self.click_seen(p, wid, f"the {button} button", role="push button", name=button)
        # The desktop's applications get local files as paths.
        for button, handed in [("Open", str(saved)), ("Show in folder", str(self.downloads))]:
            with self.subTest(button, file_manager=False):
                before = self.sb.urls_opened()
                press(button)
                opened = wait_until(f"{button} to reach the desktop's application",
                                    lambda: self.sb.urls_opened()[len(before):])
                self.assertEqual(opened, [handed])
        with self.subTest("Show in folder", file_manager=True):
            # A file manager on the bus shows the file itself, selected.
            shown = start_file_manager(self.sb)
            before = self.sb.urls_opened()
            press("Show in folder")
            self.assertEqual(wait_until("the file manager asked", shown), [[saved.as_uri()]])
            self.settle()   # the time a second opener would take
            self.assertEqual(self.sb.urls_opened(), before, "and nothing else opens")
        self.assertEqual(files_in(self.downloads), ["invoice-1042.pdf"])

if __name__ == "__main__":
    unittest.main()
