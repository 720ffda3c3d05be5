"""Downloads from store pages: saved in the download folder under names that never replace a
file, shown in the window, exports through data: and blob: links, names from the server made
safe, another site's files handed to the browser, and nothing from a frame of another site."""

import unittest
from pathlib import Path

from harness import accessibility
from harness.menus import popups
from harness.pictures import drawn_picture
from harness.program import ProgramTest, wait_until
from harness.store_pages import (EXPORT_PAGE, FOREIGN_FRAME, FOREIGN_FRAME_PAGE, CSV,
                                 IMAGE_PAGE, OTHER_SITE_LINK_PAGE, PDF_PAGE_PATH, download_dir,
                                 files_in, invoice_page, store_page)
from harness.store import PDF, PNG


class Downloads(ProgramTest, accessibility.WidgetsSeen):

    def start_on(self, path, html, **env):
        self.downloads = download_dir(self.sb)
        self.sb.page("store.test", "/workspace", html)
        p = self.program(**env)
        wid = p.window()
        self.sb.wait_probe(f"the store page {path}", ev="load", path="/workspace")
        return p, wid

    def click_link(self, wid, element_id="t"):
        """Clicks the element where the page last reported it."""
        target = self.sb.wait_probe(f"the place of #{element_id}", ev="target", id=element_id)
        resized = self.sb.probes(ev="resize")
        height = int((resized[-1] if resized else target)["height"])
        self.sb.x.click(wid, int(target["x"]), int(target["y"]) + self.sb.x.size(wid)[1] - height)

    def with_accessibility(self):
        """The accessibility bus for this test's program, which the other tests run without;
        returns the environment for the program and the readers."""
        self.sb.accessibility = True
        self.a11y = accessibility.start_bus(self.sb)
        return self.a11y

    def right_click(self, p, wid, element_id="t"):
        """Opens the context menu of the element (on a page without the download bar), and
        returns once the menu is open, for the keys that go to it."""
        self.click_reported(wid, element_id, button=3)
        wait_until("the context menu", lambda: popups(self.sb, p.pid))

    def wait_files(self, names):
        return wait_until(f"{names} in the download folder",
                          lambda: files_in(self.downloads) == sorted(names), timeout=30)

    def test_three_downloads_of_one_name_keep_the_users_file_and_each_other(self):
        self.downloads = download_dir(self.sb)
        self.downloads.mkdir()
        (self.downloads / "invoice-1042.pdf").write_text("the user's own file")
        p, wid = self.start_on("/workspace", invoice_page())
        names = ["invoice-1042.pdf"]
        for n in range(1, 4):
            self.click_link(wid)
            names.append(f"invoice-1042 ({n}).pdf")
            self.wait_files(names)
        self.assertEqual((self.downloads / "invoice-1042.pdf").read_text(), "the user's own file")
        for name in names[1:]:
            wait_until(f"{name} complete", lambda: (self.downloads / name).read_bytes() == PDF)
        # The download bar lies over the page, which keeps its size.
        self.assertEqual([int(r["height"]) for r in self.sb.probes(ev="resize")], [])
        self.assertEqual(self.sb.urls_opened(), [])

    def test_a_download_that_ends_while_the_window_is_away_is_told(self):
        p, wid = self.start_on("/workspace", invoice_page(delay=3))
        self.click_reported(wid, "t")
        self.sb.x.minimize(wid)
        self.wait_files(["invoice-1042.pdf"])
        note = wait_until("the notification", self.sb.notifications_seen)[-1]
        self.assertEqual((note["summary"], note["body"]), ("Download finished", "invoice-1042.pdf"))

    def test_save_link_as_asks_where_with_the_name_proposed(self):
        p, wid = self.start_on("/workspace", invoice_page())
        self.downloads.mkdir()
        (self.downloads / "invoice-1042.pdf").write_text("the user's own file")
        self.right_click(p, wid)
        # The link's menu: "Open Link", "Save Link As…", "Copy Link Address", ...
        self.sb.x.keys(None, "Down", "Down", "Return")
        chooser = wait_until("the file chooser", lambda: self.sb.x.find_window(
            "Save File", p.pid, viewable=True), timeout=30)
        drawn_picture(self.sb, chooser, self.sb.root / "chooser.png")   # its folder listed
        self.sb.x.keys(chooser, "Return")   # the proposed name, in the download folder
        self.wait_files(["invoice-1042 (1).pdf", "invoice-1042.pdf"])
        self.assertEqual((self.downloads / "invoice-1042.pdf").read_text(), "the user's own file")
        wait_until("the saved link complete",
                   lambda: (self.downloads / "invoice-1042 (1).pdf").read_bytes() == PDF)

    def save_link_over_the_users_file(self, p, wid, name):
        """Save Link As… on the page's link #t, onto the user's file `name`, answering the
        chooser's question with Replace."""
        self.right_click(p, wid)
        self.sb.x.keys(None, "Down", "Down", "Return")   # "Save Link As…"
        chooser = wait_until("the file chooser", lambda: self.sb.x.find_window(
            "Save File", p.pid, viewable=True), timeout=30)
        self.sb.x.keys(chooser, "ctrl+a")
        self.sb.x.keys(None, *name, apart_ms=40)
        self.sb.x.keys(None, "Return")
        question = wait_until("the chooser's question about the file there", lambda: [
            w for w in self.sb.x.windows(p.pid)
            if w not in (wid, chooser) and self.sb.x.info(w)["map_state"] == "IsViewable"])
        self.sb.x.keys(question[0], "alt+r")   # "Replace"

    def test_replace_takes_effect_only_once_the_download_is_complete(self):
        cases = [
            # the link, the user's file, whether the store cuts it off, what the file holds then
            ("/__stream?name=price-list.csv&amp;cut=cut", "price-list.csv", True, b"the user's"),
            ("/files/invoice-1042.pdf", "invoice-1042.pdf", False, PDF),
        ]
        kept = []
        for link, name, cut, after in cases:
            kept.append(name)
            with self.subTest(name):
                p, wid = self.start_on("/workspace", store_page(f'<a id="t" href="{link}">x</a>'))
                self.downloads.mkdir(exist_ok=True)
                (self.downloads / name).write_bytes(b"the user's")
                self.save_link_over_the_users_file(p, wid, name)
                if cut:
                    wait_until("the download being written", lambda: [
                        f for f in self.downloads.rglob("*") if f.is_file() and f.stat().st_size])
                    self.settle()   # the time the user's file would take to be emptied
                    self.assertEqual((self.downloads / name).read_bytes(), b"the user's",
                                     "not emptied while the download runs")
                    (self.sb.root / "state" / "cut").touch()
                    self.wait_files(kept)   # the cut download's part gone: it has ended
                wait_until(f"{name} as it should be",
                           lambda: (self.downloads / name).read_bytes() == after)
                self.wait_files(kept)   # nothing else left behind
                self.sb.x.close(wid)
                p.wait_exit()

    def test_the_users_files_at_the_engines_temporary_names_are_left_alone(self):
        self.downloads = download_dir(self.sb)
        self.downloads.mkdir()
        mine = {"invoice-1042.pdf.wkdownload": "the user's", "invoice-1042.pdf.wkdownload~": "also"}
        for name, text in mine.items():
            (self.downloads / name).write_text(text)
        p, wid = self.start_on("/workspace", invoice_page())
        self.click_reported(wid, "t")
        self.wait_files(["invoice-1042.pdf", *mine])
        wait_until("the invoice complete",
                   lambda: (self.downloads / "invoice-1042.pdf").read_bytes() == PDF)
        for name, text in mine.items():
            self.assertEqual((self.downloads / name).read_text(), text, name)

    def test_the_eleventh_download_of_a_240_byte_name_is_saved(self):
        # Ten of the name are there already, so the download is " (10)": with the engine's
        # ".wkdownload" that once passed the 255 bytes a name may have.
        name = "n" * 236 + ".pdf"
        names = [name] + [f"{name[:-4]} ({n}).pdf" for n in range(1, 11)]
        self.downloads = download_dir(self.sb)
        self.downloads.mkdir()
        for there in names[:10]:
            (self.downloads / there).write_text("the user's")
        p, wid = self.start_on("/workspace", invoice_page(name=name))
        self.click_link(wid)
        self.wait_files(names)
        wait_until("the eleventh complete", lambda: (self.downloads / names[10]).read_bytes() == PDF)

    def test_a_long_error_line_never_widens_the_window_nor_is_its_width_kept(self):
        # A download folder on a read-only file system, at a path of some 650 characters: the
        # failed download's error names all of it.
        home = Path(self.sb.env()["HOME"])
        self.downloads = home / ("d" * 200) / ("e" * 200) / ("f" * 200) / "Downloads"
        self.downloads.mkdir(parents=True)
        (Path(self.sb.env()["XDG_CONFIG_HOME"]) / "user-dirs.dirs").write_text(
            f'XDG_DOWNLOAD_DIR="{self.downloads}"\n')
        self.sb.run(["mount", "--bind", str(self.downloads), str(self.downloads)])
        self.sb.run(["mount", "-o", "remount,ro,bind", str(self.downloads)])
        self.sb.page("store.test", "/workspace", invoice_page())
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the store page", ev="load", path="/workspace")
        width = self.sb.x.size(wid)[0]
        self.click_link(wid)
        self.settle(3)   # the failure, and the time a wider window would take
        self.assertEqual(self.sb.x.size(wid)[0], width, "the error line is shortened to fit")
        self.assertEqual(files_in(self.downloads), [])
        self.sb.x.close(wid)
        self.assertEqual(p.wait_exit(), 0)
        self.assertLessEqual(self.data_file(p, "window-state.json")["main"]["width"], 1920)

    def test_the_pdf_viewers_own_save_keeps_the_shown_pdf(self):
        invoice = store_page(f'<a id="t" href="{PDF_PAGE_PATH}">Invoice</a>')
        p, wid = self.start_on("/workspace", invoice, **self.with_accessibility())
        self.click_reported(wid, "t")
        # The viewer's toolbar shows before it has the document; its page shows after.
        self.wait_seen(p, "the PDF's page in the viewer", web=True, role="landmark",
                       name="Page \u20681\u2069")
        self.click_seen(p, wid, "the PDF viewer's Save button", web=True, role="push button",
                        name="Save")
        # Named after the PDF shown, not the viewer's own "document.pdf".
        self.wait_files(["invoice-1042.pdf"])
        wait_until("the saved PDF complete",
                   lambda: (self.downloads / "invoice-1042.pdf").read_bytes() == PDF)
        self.assertEqual(len(self.sb.requests(path="/files/invoice-1042.pdf")), 1,
                         "the viewer saves what it shows, without asking the store again")

    def test_save_image_as_asks_where_with_the_safe_name_and_saves_there(self):
        p, wid = self.start_on("/workspace", IMAGE_PAGE, **self.with_accessibility())
        self.right_click(p, wid)
        self.click_seen(p, wid, "the picture's menu", role="menu item", name="Save Image As\u2026")
        chooser = wait_until("the file chooser", lambda: self.sb.x.find_window(
            "Save File", p.pid, viewable=True), timeout=30)
        # The chooser's name field is the one text field that shows.
        field = self.wait_seen(p, "the chooser's name field", role="text")
        self.assertEqual(field["text"], "part-photo.png", "the safe name is proposed")
        self.assertIn("Downloads", [a["name"] for a in self.seen(p, role="toggle button")],
                      "in the download folder")
        elsewhere = Path(self.sb.env()["HOME"]) / "Pictures"
        elsewhere.mkdir()
        self.sb.x.keys(chooser, "ctrl+a")
        self.sb.x.keys(None, *str(elsewhere / "front panel.png"), apart_ms=40)
        self.sb.x.keys(chooser, "Return")
        wait_until("the picture saved where the chooser said",
                   lambda: files_in(elsewhere) == ["front panel.png"]
                   and (elsewhere / "front panel.png").read_bytes() == PNG)
        self.settle()   # the time a second copy would take to show up in the download folder
        self.assertEqual(files_in(self.downloads), [])

    def test_a_server_name_with_folders_is_saved_inside_the_download_folder(self):
        home = self.downloads = download_dir(self.sb)
        p, wid = self.start_on("/workspace", invoice_page(name="../../.profile"))
        self.click_reported(wid, "t")
        # The engine adds the extension of the PDF's media type to the name.
        self.wait_files(["profile.pdf"])
        self.assertEqual((self.downloads / "profile.pdf").read_bytes(), PDF)
        written = [f for f in self.sb.root.rglob("*profile*") if f.parent != self.downloads]
        self.assertEqual(written, [], "nothing is written outside the download folder")
        self.assertFalse((home.parent / ".profile").exists())

    def test_data_and_blob_exports_of_a_store_page_are_saved(self):
        p, wid = self.start_on("/workspace", EXPORT_PAGE)
        self.click_reported(wid, "data")
        self.wait_files(["order-data.csv"])
        self.click_link(wid, "blob")
        self.wait_files(["order-blob.csv", "order-data.csv"])
        for name in ("order-data.csv", "order-blob.csv"):
            wait_until(f"{name} complete",
                       lambda: (self.downloads / name).read_text(encoding="utf-8") == CSV)
        self.assertEqual(self.sb.probes(ev="hide"), [], "the store page stays")

    def test_download_linked_file_of_another_site_goes_to_the_browser(self):
        p, wid = self.start_on("/workspace", OTHER_SITE_LINK_PAGE)
        self.right_click(p, wid)
        # The link's menu: "Open Link", "Download Linked File", "Copy Link Address", ...
        self.sb.x.keys(None, "Down", "Down", "Return")
        wait_until("the default handler", self.sb.urls_opened)
        self.settle()   # the time a second hand-off or a download would take to show up
        self.assertEqual(self.sb.urls_opened(), ["https://other.test/files/brochure.pdf"])
        self.assertEqual(self.sb.requests(host="other.test"), [], "the window fetched nothing")
        self.assertEqual(files_in(self.downloads), [])

    def test_a_frame_of_another_site_downloads_nothing_on_its_own(self):
        self.sb.page("other.test", "/ad", FOREIGN_FRAME)
        p, wid = self.start_on("/workspace", FOREIGN_FRAME_PAGE)
        self.sb.wait_probe("the frame to try its downloads", ev="tried")
        self.settle(4)   # the time the frame's three tries would take to write a file
        written = [f for f in self.sb.root.rglob("*")
                   if f.name.startswith(("ad", "drive-by")) and self.sb.pages not in f.parents]
        self.assertEqual(written, [], "no file from the frame anywhere")
        self.assertEqual(files_in(self.downloads), [])
        self.assertEqual(len(self.sb.x.windows(p.pid)), 1, "no dialog asks")


if __name__ == "__main__":
    unittest.main()
