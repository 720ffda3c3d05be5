"""Closing the window and Quit ask the page first: a form with unsaved input can keep the user,
and a page that never answers does not keep the program from ending. File > Print... prints the
page alone, to a file named after it in the download folder."""

import json
import os
import re
import shutil
import unittest
from pathlib import Path

from harness.pictures import drawn_picture
from harness.program import ProgramTest, seed_data_file, wait_until
from harness.store_pages import HUNG_PAGE, LONG_FORM_PAGE, PILL_PAGE, download_dir, store_page

DOCS = Path(__file__).resolve().parents[3] / "docs"


class Closing(ProgramTest):

    def start_with_typed_input(self):
        self.sb.page("store.test", "/workspace", LONG_FORM_PAGE)
        p, wid = self.started()
        self.click_reported(wid, "t")
        self.sb.x.keys(None, "a", "b", "c")
        self.sb.wait_probe("the text in the form", ev="typed")
        return p, wid

    def leave_dialog(self, p, wid):
        return wait_until("the page's question before leaving",
                          lambda: [w for w in self.sb.x.windows(p.pid) if w != wid], timeout=30)[0]

    def check_stay(self, close):
        p, wid = self.start_with_typed_input()
        close(wid)
        dialog = self.leave_dialog(p, wid)
        self.sb.x.keys(dialog, "Escape")   # "Stay", the question's default
        wait_until("the question to go", lambda: self.sb.x.windows(p.pid) == [wid])
        self.settle()   # the time the program would take to end all the same
        self.assertTrue(p.running())
        self.assertEqual(self.sb.probes(ev="hide"), [], "the form is still there")

    def test_quit_with_unsaved_input_keeps_the_window_when_the_user_stays(self):
        self.check_stay(lambda wid: self.sb.x.keys(wid, "ctrl+q"))

    def test_closing_with_unsaved_input_keeps_the_window_when_the_user_stays(self):
        self.check_stay(self.sb.x.close_by_key)

    def test_leaving_the_page_ends_the_program(self):
        p, wid = self.start_with_typed_input()
        self.sb.x.keys(wid, "ctrl+q")
        dialog = self.leave_dialog(p, wid)
        self.sb.x.keys(dialog, "alt+l")   # "Leave"
        self.assertEqual(p.wait_exit(30), 0)

    def test_a_close_asked_while_the_question_before_a_reload_is_open_is_kept(self):
        p, wid = self.start_with_typed_input()
        self.sb.x.keys(wid, "F5")   # the reload asks first
        dialog = self.leave_dialog(p, wid)
        self.sb.x.close(wid)       # the window's close button meanwhile
        # The time the close takes to reach the program, which keeps it while the question is
        # open; no sign of it shows until the question is answered.
        self.settle()
        self.sb.x.keys(dialog, "alt+l")   # "Leave": the page may go, and so may the window
        self.assertEqual(p.wait_exit(30), 0)

    def test_a_page_that_does_not_answer_does_not_keep_the_program(self):
        self.sb.page("store.test", "/workspace", HUNG_PAGE)
        p, wid = self.started()
        self.click_reported(wid, "t")   # a user action, so the page may ask
        self.sb.x.keys(wid, "ctrl+q")
        self.assertEqual(p.wait_exit(30), 0)


class PageClose(ProgramTest):

    def test_window_close_from_a_store_page_does_not_end_the_program(self):
        self.sb.page("store.test", "/workspace", store_page(
            "<script>window.close(); report('closed');</script>", "closes", targets=()))
        p = self.program()
        wid = p.window()
        first = self.sb.wait_probe("the page's window.close()", ev="closed")
        self.settle(2)   # the time the program would take to end
        self.assertTrue(p.running(), "a page cannot end the program")
        self.sb.x.keys(wid, "F5")   # the window still shows its pages
        self.sb.wait_probe("the page again", ev="closed", not_of=[first["doc"]])
        self.settle(2)   # the time the program would take to end
        self.assertTrue(p.running())
        self.sb.x.close(wid)   # the user can
        self.assertEqual(p.wait_exit(30), 0)


# A store page that asks for the print dialog over and over, with no click.
PRINT_LOOP = store_page("""<script>let calls = 0;
setInterval(() => { calls++; print(); }, 300);
setInterval(() => report('calls', { calls: String(calls) }), 1000);</script>""", "prints",
                        targets=())


class Printing(ProgramTest):

    def print_dialog(self, p):
        return wait_until("the print dialog",
                          lambda: self.sb.x.find_window("Print", p.pid, viewable=True), timeout=30)

    def calls(self):
        return max([int(r["calls"]) for r in self.sb.probes(ev="calls")] or [0])

    def wait_calls(self, n):
        wait_until(f"the page's print() called {n} times", lambda: self.calls() >= n)

    def no_print_dialog(self, p):
        return not self.sb.x.find_window("Print", p.pid, viewable=True)

    def test_a_print_loop_gets_one_dialog_and_none_after_a_cancel(self):
        self.sb.page("store.test", "/workspace", PRINT_LOOP)
        p = self.program()
        wid = p.window()
        dialog = self.print_dialog(p)
        self.wait_calls(8)
        self.assertEqual(len([w for w in self.sb.x.windows(p.pid) if w != wid]), 1,
                         "one dialog at a time")
        self.sb.x.keys(dialog, "Escape")   # cancelled
        wait_until("the print dialog to close", lambda: self.no_print_dialog(p))
        self.wait_calls(self.calls() + 10)
        self.assertTrue(self.no_print_dialog(p), "no dialog after a cancel")
        self.sb.x.close(wid)
        self.assertEqual(p.wait_exit(30), 0)

    def test_print_in_the_dialog_prints_the_page_to_a_file(self):
        self.sb.page("store.test", "/workspace", store_page(
            '<h1>Invoice 1042</h1><button id="t" onclick="print()">Print</button>', "invoice"))
        p = self.program()
        wid = p.window()
        self.click_reported(wid, "t")   # the page's own Print button
        dialog = self.print_dialog(p)
        drawn_picture(self.sb, dialog, self.sb.root / "print-dialog.png")   # its printers listed
        self.sb.x.keys(dialog, "Down")     # the first printer, "Print to File"
        drawn_picture(self.sb, dialog, self.sb.root / "print-dialog.png")   # its options shown
        self.sb.x.keys(dialog, "Return")   # Print, to the page's title in the download folder
        printed = self.sb.root / "home" / "Downloads" / "invoice.pdf"
        wait_until("the printed file", lambda: printed.exists() and printed.stat().st_size > 0)
        wait_until("the whole document", lambda: printed.read_bytes().rstrip().endswith(b"%%EOF"))
        self.assertEqual(printed.read_bytes()[:5], b"%PDF-")
        self.assertTrue(p.running())

    def check_ends_while_the_dialog_is_open(self, end):
        self.sb.page("store.test", "/workspace", PRINT_LOOP)
        p = self.program()
        wid = p.window()
        self.print_dialog(p)
        end(wid)
        self.assertEqual(p.wait_exit(30), 0)

    def test_the_window_closes_while_a_page_s_print_dialog_is_open(self):
        self.check_ends_while_the_dialog_is_open(self.sb.x.close)

    def test_quit_ends_the_program_while_a_page_s_print_dialog_is_open(self):
        self.check_ends_while_the_dialog_is_open(lambda wid: self.sb.x.keys(wid, "ctrl+q"))

    def test_ctrl_p_opens_the_print_dialog(self):
        p, wid = self.started()
        self.sb.x.keys(wid, "ctrl+p")
        dialog = wait_until("the print dialog",
                            lambda: self.sb.x.find_window("Print", p.pid, viewable=True),
                            timeout=30)
        self.sb.x.keys(dialog, "Escape")
        wait_until("the print dialog to close",
                   lambda: not self.sb.x.find_window("Print", p.pid, viewable=True))
        self.assertTrue(p.running())
        self.assertEqual(len(self.sb.probes(ev="load", path="/workspace")), 1)

    def test_print_to_file_with_scanner_mode_on_is_the_page_alone_under_its_title(self):
        seed_data_file(self.sb, "settings.json", json.dumps({"scanner": True}))
        downloads = download_dir(self.sb)
        self.sb.page("store.test", "/workspace",
                     PILL_PAGE.replace("<title>pill</title>", "<title>Order 1042 / March</title>"))
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the scanner's pill", ev="pill", on="true")
        self.sb.x.keys(wid, "ctrl+p")
        dialog = self.print_dialog(p)
        self.sb.wait_probe("the pill off the page", ev="pill", on="false")
        drawn_picture(self.sb, dialog, self.sb.root / "print-dialog.png")   # its printers listed
        self.sb.x.keys(dialog, "Down")   # the first printer, the only one here: Print to File
        drawn_picture(self.sb, dialog, self.sb.root / "print-dialog.png")   # its options shown
        if os.environ.get("VELMORA_SCREENSHOTS") == "1":   # the picture in docs/
            shutil.copy(self.sb.x.picture_with_frame(dialog, self.sb.root / "print.png"),
                        DOCS / "print-to-file.png")
        self.sb.x.keys(dialog, "Return")   # Print
        printed = downloads / "Order 1042 - March.pdf"
        wait_until("the printed file", lambda: printed.is_file() and
                   printed.read_bytes().rstrip().endswith(b"%%EOF"), timeout=30)
        pages = re.findall(rb"/Type\s*/Page(?!s)", printed.read_bytes())
        self.assertEqual(len(pages), 1, "one sheet: the pill is not printed on one of its own")
        self.assertEqual(sorted(f.name for f in downloads.iterdir()), [printed.name])
        wait_until("the pill back on the page",
                   lambda: len(self.sb.probes(ev="pill", on="true")) == 2)


if __name__ == "__main__":
    unittest.main()
