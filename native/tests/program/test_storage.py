"""The data directory against odd files: FIFOs and links planted where the program once put its
temporary files or where it reads, the modes of the directory and its files whatever the umask,
and a saved window size no monitor can show."""

import json
import os
import stat
import unittest

from harness.program import ProgramTest, seed_data_file, wait_until
from harness.store_pages import store_page

DATA_DIR_NAME = "tech.velmora.desktop"
WORKSPACE = store_page('<a id="t" href="/products/usb-c-port">USB-C port</a>', "workspace")
PRODUCT = {"usb-c-port": {
    "slug": "usb-c-port", "name": "USB-C port", "category": "Charging",
    "variants": [{"sku": "UCP-1", "name": "Black", "base_price_cents": 450, "stock": "12"}]}}


class PlantedFiles(ProgramTest):

    def data_dir(self):
        return self.sb.root / "data" / DATA_DIR_NAME

    def saved_slugs(self, p):
        saved = self.data_file(p, "saved.json")
        return [item["slug"] for item in saved["items"]] if saved else []

    def save_with_planted(self, plant):
        """Plants something at the names the program's temporary files once had, then saves the
        catalog and the window state through the program; the saves must go through, leave
        what was planted (and what a link points to) alone, and leave no temporary file."""
        self.sb.page("store.test", "/workspace", WORKSPACE)
        self.sb.page("store.test", "/products/usb-c-port", store_page("", "product"))
        self.sb.store_state("products.json", PRODUCT)
        data = self.data_dir()
        data.mkdir(parents=True)
        victim = self.sb.root / "victim"
        victim.write_text("not the program's")
        for temporary in ("saved.tmp", "settings.tmp"):
            plant(data / temporary, victim)

        p = self.program()
        wid = p.window()
        self.click_reported(wid, "t")
        wait_until("usb-c-port saved", lambda: self.saved_slugs(p) == ["usb-c-port"])
        # The window still answers: it closes, saves its state, and the program ends normally.
        self.sb.x.close(wid)
        self.assertEqual(p.wait_exit(), 0)
        self.assertIn("main", json.loads((data / "window-state.json").read_text()))
        self.assertEqual(victim.read_text(), "not the program's")
        self.assertEqual([f.name for f in data.iterdir() if ".tmp-" in f.name], [],
                         "no temporary file is left behind")

    def test_a_fifo_at_the_old_temporary_names_does_not_hang_a_save(self):
        self.save_with_planted(lambda path, victim: os.mkfifo(path, 0o600))

    def test_a_link_at_the_old_temporary_names_does_not_redirect_a_save(self):
        self.save_with_planted(lambda path, victim: os.symlink(victim, path))

    def test_a_fifo_at_the_window_state_file_does_not_keep_the_window_from_appearing(self):
        data = self.data_dir()
        data.mkdir(parents=True)
        os.mkfifo(data / "window-state.json", 0o600)
        p, wid = self.started()
        self.assertEqual(self.sb.x.size(wid)[0], 1280, "the default size, as with no state")


class FileModes(ProgramTest):

    def test_the_data_directory_is_0700_and_its_files_0600_under_umask_022(self):
        old = os.umask(0o022)
        self.addCleanup(os.umask, old)
        self.sb.page("store.test", "/workspace", WORKSPACE)
        self.sb.page("store.test", "/products/usb-c-port", store_page("", "product"))
        self.sb.store_state("products.json", PRODUCT)
        p = self.program()
        wid = p.window()
        self.click_reported(wid, "t")
        # The window's state is written once its first size and place settle.
        for name in ("saved.json", "window-state.json"):
            wait_until(f"{name} written", lambda: (p.data_dir() / name).exists())

        def mode(path):
            return stat.S_IMODE(os.lstat(path).st_mode)

        self.assertEqual(mode(p.data_dir()), 0o700)
        for name in ("saved.json", "window-state.json"):
            with self.subTest(file=name):
                self.assertEqual(mode(p.data_dir() / name), 0o600)

    def test_an_existing_world_readable_data_directory_becomes_0700(self):
        seed_data_file(self.sb, "settings.json", json.dumps({"scanner": False}))
        data = self.sb.root / "data" / DATA_DIR_NAME
        os.chmod(data, 0o755)
        p, wid = self.started()
        self.assertEqual(stat.S_IMODE(os.lstat(data).st_mode), 0o700)


class SavedSize(ProgramTest):

    def test_a_height_no_monitor_can_show_is_cut_to_the_screen_and_the_page_shows(self):
        seed_data_file(self.sb, "window-state.json", json.dumps({"main": {
            "width": 1000, "height": 32767, "maximized": False, "visible": True,
            "decorated": True, "fullscreen": False}}))
        p, wid = self.started()
        width, height = self.sb.x.size(wid)
        self.assertEqual(width, 1000)
        self.assertLessEqual(height, 1080)
        # The page is laid out in what the window shows, and answers.
        probe = self.sb.probes(path="/workspace", top="true")[-1]
        self.assertLessEqual(int(probe["height"]), 1080)


SAVES = 30
# A store page that asks for many saves of the largest batch at once, each with its own time,
# and reports when the first has been answered: the others are then queued or under way.
MANY_SAVES = f"""<!doctype html><meta charset="utf-8"><title>saves</title>
<script src="/__t.js"></script>
<script>
const big = (n) => '\\u{{1F600}}'.repeat(n);
const items = Array.from({{ length: 20 }}, (_, p) => ({{
  slug: ('p' + p).padEnd(120, 'x'), name: big(200), category: big(120),
  variants: Array.from({{ length: 60 }}, (_, v) => ({{
    sku: ('S' + v).padEnd(64, 'K'), name: big(160), base_price_cents: 1, stock: big(40) }})) }}));
const calls = [];
for (let i = 0; i < {SAVES}; i++)
  calls.push(window.velmoraShell.invoke('cache_products', {{ items, at: 'save-' + i }}));
calls[0].then(() => report('first-saved'), (e) => report('first-refused', {{ error: String(e) }}));
</script>"""


def full_catalog():
    """saved.json with 300 products of 60 variants, texts at their limits (about 5 MB), so that
    every save rewrites all of it."""
    variants = [{"sku": f"S{v}".ljust(64, "K"), "name": "n" * 160, "base_price_cents": 1,
                 "stock": "s" * 40} for v in range(60)]
    items = [{"slug": f"old{p}".ljust(120, "x"), "name": "m" * 200, "category": "c" * 120,
              "variants": variants} for p in range(300)]
    return json.dumps({"at": "seeded", "items": items}, separators=(",", ":"))


class SavesAtClose(ProgramTest):

    def test_saves_still_queued_when_the_window_closes_are_made_in_order_before_the_end(self):
        seed_data_file(self.sb, "saved.json", full_catalog())
        self.sb.page("store.test", "/workspace", MANY_SAVES)
        p = self.program()
        wid = p.window()
        self.sb.wait_probe("the first save answered", ev="first-saved")
        self.sb.x.close(wid)
        self.assertEqual(p.wait_exit(), 0)
        saved = self.data_file(p, "saved.json")
        self.assertEqual(saved["at"], f"save-{SAVES - 1}", "the last save called is the last made")
        self.assertEqual(len(saved["items"]), 300)
        self.assertEqual(saved["items"][0]["slug"][:3], "p0x")
        self.assertEqual([f.name for f in p.data_dir().iterdir() if ".tmp-" in f.name], [],
                         "no temporary file is left behind")


# A store page that saves one product as soon as it loads and reports the answer.
SAVE_ONE = store_page("""<script>
tryCommand('cache_products', { at: 'fresh', items: [{ slug: 'fresh-one', name: 'Fresh',
  category: 'C', variants: [{ sku: 'F-1', name: 'F', base_price_cents: 1, stock: '' }] }] })
  .then((outcome) => report('saved', outcome));
</script>""", "save one", targets=())


def three_hundred():
    items = [{"slug": f"stored-{i}", "name": f"Part {i}", "category": "Parts",
              "variants": [{"sku": f"S-{i}", "name": "", "base_price_cents": 100, "stock": ""}]}
             for i in range(300)]
    return json.dumps({"at": "seeded", "items": items}, separators=(",", ":")).encode()


def spoilt(what, by):
    text = three_hundred()
    assert what in text
    return text.replace(what, by, 1)


# One damaged place in a catalog of 300 products; the whole file holds no catalog.
DAMAGED_CATALOGS = {
    "one bad UTF-8 byte": spoilt(b"Part 150", b"Part \xff50"),
    "a price with a fraction": spoilt(b'"base_price_cents":100', b'"base_price_cents":1.5'),
    "variants null": spoilt(b'"variants":[', b'"variants":null,"x":['),
    "a cut-off end": three_hundred()[:-20],
    "larger than any catalog": three_hundred() + b" " * (32 * 1024 * 1024),
}


class DamagedFiles(ProgramTest):

    def test_an_unusable_saved_json_is_kept_aside_before_the_next_save_replaces_it(self):
        self.sb.page("store.test", "/workspace", SAVE_ONE)
        data = self.sb.root / "data" / DATA_DIR_NAME
        for case, damaged in DAMAGED_CATALOGS.items():
            with self.subTest(case=case):
                data.mkdir(parents=True, exist_ok=True)
                for old in data.iterdir():
                    if old.is_file():
                        old.unlink()
                (data / "saved.json").write_bytes(damaged)
                earlier = self.sb.documents_reported(ev="saved")
                p = self.program()
                wid = p.window()
                saved = self.sb.wait_probe("the page's save", ev="saved", not_of=earlier)
                self.assertEqual(saved["outcome"], "ok", saved)
                self.assertEqual((data / "saved.json.damaged").read_bytes(), damaged,
                                 "the damaged file is kept as it was")
                self.assertEqual(stat.S_IMODE(os.lstat(data / "saved.json.damaged").st_mode),
                                 0o600)
                self.assertEqual([i["slug"] for i in self.data_file(p, "saved.json")["items"]],
                                 ["fresh-one"])
                self.sb.x.close(wid)
                self.assertEqual(p.wait_exit(), 0)

    def test_an_unusable_settings_json_is_kept_aside_before_scanner_mode_is_saved(self):
        damaged = '{"scanner":tru'
        seed_data_file(self.sb, "settings.json", damaged)
        p, wid = self.started()
        self.sb.x.keys(wid, "ctrl+shift+s")
        wait_until("scanner mode saved",
                   lambda: self.data_file(p, "settings.json") == {"scanner": True})
        self.assertEqual((p.data_dir() / "settings.json.damaged").read_text(), damaged)


class ReadOnlyDataDir(ProgramTest):
    """The data directory on a file system mounted read-only: the program starts all the same,
    shows what it has, and tells each file's failed save once."""

    def test_the_program_starts_and_each_failed_save_is_told_once(self):
        seed_data_file(self.sb, "settings.json", json.dumps({"scanner": False}))
        seed_data_file(self.sb, "saved.json", three_hundred().decode())
        data = self.sb.root / "data" / DATA_DIR_NAME
        os.chmod(data, 0o755)
        self.sb.run(["mount", "--bind", str(data), str(data)])
        self.sb.run(["mount", "-o", "remount,ro,bind", str(data)])
        self.sb.page("store.test", "/workspace", SAVE_ONE)
        p = self.program()
        wid = p.window()
        saved = self.sb.wait_probe("the page's save", ev="saved")
        self.assertEqual(saved["outcome"], "refused", saved)
        self.assertIn("Read-only file system", saved["error"])
        self.sb.x.keys(wid, "ctrl+shift+s")   # scanner mode on: settings.json cannot be written
        wait_until("both notices", lambda: len(self.sb.notifications_seen()) >= 2)
        self.sb.x.keys(wid, "ctrl+shift+s")   # and off again: told before, not again
        self.sb.x.keys(wid, "F5")             # the page saves again: told before, not again
        self.sb.wait_probe("the second save", ev="saved", not_of=[saved["doc"]])
        self.settle(2)   # the time a notice told twice would take
        told = sorted(n["summary"] for n in self.sb.notifications_seen())
        self.assertEqual(len(told), 2, told)
        self.assertTrue(told[0].startswith("Velmora could not save the saved catalog: "), told)
        self.assertTrue(told[1].startswith("Velmora could not save your settings: "), told)
        self.assertEqual((data / "saved.json").read_bytes(), three_hundred(), "nothing is lost")
        self.sb.x.close(wid)
        self.assertEqual(p.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
