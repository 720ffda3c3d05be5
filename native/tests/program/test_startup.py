"""Start, second start, window size and place across restarts, setup failure, and where the
bridge script runs."""

import json
import unittest

from harness.program import ProgramTest, wait_until

MAXIMIZED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}


def page_size(probe):
    return int(probe["width"]), int(probe["height"])


class FirstStart(ProgramTest):

    def resized_from_1280(self):
        """The page's report of its first size other than the initial one."""
        return wait_until("the page to see the resize", lambda: [
            p for p in self.sb.probes(ev="resize") if p["width"] != "1280"])[-1]

    def test_creates_the_data_directory_and_opens_the_start_page_at_its_size(self):
        data_dir = self.sb.root / "data" / "tech.velmora.desktop"
        self.assertFalse(data_dir.exists())
        p = self.program()
        self.assertEqual(p.data_dir(), data_dir)
        wid = p.window()
        self.assertEqual(self.sb.x.title(wid), "Velmora")
        workspace = self.sb.wait_probe("the workspace", path="/workspace", top="true")
        self.assertTrue(p.data_dir().is_dir())
        # The web view's area is the window's inner size.
        self.assertEqual(page_size(workspace), (1280, 840))
        self.assertEqual(self.sb.x.size(wid)[0], 1280)
        # The start page probed the store before it forwarded to the workspace.
        paths = [r["path"] for r in self.sb.requests(host="store.test")]
        self.assertIn("/robots.txt", paths)
        self.assertLess(paths.index("/robots.txt"), paths.index("/workspace"))
        # Setup writes nothing but the directory.
        self.assertFalse((p.data_dir() / "settings.json").exists())
        self.assertFalse((p.data_dir() / "saved.json").exists())

    def test_the_window_carries_the_programs_icon(self):
        p, wid = self.started()
        icon = self.sb.x.props(wid).get("_NET_WM_ICON(CARDINAL)", "")
        self.assertIn("128 x 128", icon)

    def test_at_a_scale_of_2_the_first_window_fits_the_screen_centred(self):
        p = self.program(GDK_SCALE="2")
        wid = p.window()
        workspace = self.sb.wait_probe("the workspace", path="/workspace", top="true")
        info = self.sb.x.info(wid)   # in the screen's pixels
        extents = self.sb.x.props(wid).get("_NET_FRAME_EXTENTS(CARDINAL)", "0, 0, 0, 0")
        left, right, top, bottom = (int(v) for v in extents.split(","))
        frame = (info["x"] - left, info["y"] - top, info["x"] + info["width"] + right,
                 info["y"] + info["height"] + bottom)
        self.assertGreaterEqual(frame[0], 0)
        self.assertGreaterEqual(frame[1], 0)
        self.assertLessEqual(frame[2], 1920)
        self.assertLessEqual(frame[3], 1080, "the whole window is on the screen")
        # As wide as the screen lets it be at twice the size, and in its middle.
        self.assertGreater(int(workspace["width"]), 900)
        self.assertLessEqual(abs((frame[0] + frame[2]) - 1920), 4)

    def test_window_cannot_be_made_smaller_than_900_by_600(self):
        p, wid = self.started()
        self.sb.x.resize(wid, 400, 300)
        shrunk = self.resized_from_1280()
        self.assertEqual(page_size(shrunk), (900, 600))
        width, height = self.sb.x.size(wid)
        self.assertEqual(width, 900)
        self.assertGreaterEqual(height, 600)

    def test_no_upper_limit_on_the_size(self):
        p, wid = self.started()
        self.sb.x.resize(wid, 1700, 1000)
        grown = self.resized_from_1280()
        self.assertEqual(page_size(grown)[0], 1700)


class SecondStart(ProgramTest):

    def test_second_start_exits_0_and_brings_the_minimised_window_back_unreloaded(self):
        first, wid = self.started()
        self.sb.x.minimize(wid)
        wait_until("the window to be minimised", lambda: self.sb.x.wm_state(wid) == "Iconic")
        loads_before = len(self.sb.probes(ev="load"))
        documents_before = self.documents()

        second = self.program()
        self.assertEqual(second.wait_exit(), 0)
        wait_until("the window to come back", lambda: self.sb.x.wm_state(wid) == "Normal")
        wait_until("the window to have the focus", lambda: self.sb.x.active_window() == wid)
        self.assertIsNone(self.sb.x.find_window("Velmora", second.pid))
        self.assertTrue(first.running())
        self.settle(1.0)   # a reload or navigation would show up by now
        self.assertEqual(len(self.sb.probes(ev="load")), loads_before)
        self.assertEqual(self.documents(), documents_before)

    def test_second_start_hands_over_before_reading_any_file(self):
        first, wid = self.started()
        # Where the second start would set up its data directory, a file is in the way: a start
        # that read its files would end with the setup failure.
        elsewhere = self.sb.root / "elsewhere"
        elsewhere.mkdir()
        (elsewhere / "tech.velmora.desktop").write_text("not a directory")
        second = self.program(XDG_DATA_HOME=str(elsewhere))
        self.assertEqual(second.wait_exit(), 0)
        self.assertNotIn("Failed to setup app", second.stderr())
        self.assertTrue(first.running())

    def test_second_start_raises_a_window_that_is_behind_another(self):
        first, wid = self.started()
        self.sb.spawn(["xmessage", "-title", "other window", "-geometry", "+0+0",
                       "in front"])
        other_wid = wait_until("the other window",
                               lambda: self.sb.x.find_window("other window", viewable=True))
        self.sb.x.activate(other_wid)
        wait_until("the other window in front", lambda: self.sb.x.active_window() == other_wid)
        self.assertEqual(self.program().wait_exit(), 0)
        wait_until("the window in front with the focus",
                   lambda: self.sb.x.active_window() == wid)


class WindowState(ProgramTest):

    def closed_normally(self, p, wid):
        self.sb.x.close(wid)
        self.assertEqual(p.wait_exit(), 0)

    def test_size_and_place_come_back_after_a_restart(self):
        p, wid = self.started()
        self.sb.x.resize(wid, 1000, 700)
        self.sb.wait_probe("the page to see the resize", ev="resize", width="1000")
        self.sb.x.move(wid, 150, 120)
        placed = self.sb.x.info(wid)
        self.closed_normally(p, wid)

        again, wid2 = self.started()
        restored = self.sb.x.info(wid2)
        self.assertEqual((restored["x"], restored["y"]), (placed["x"], placed["y"]))
        self.assertEqual((restored["width"], restored["height"]),
                         (placed["width"], placed["height"]))

    def test_a_window_saved_at_a_scale_of_2_covers_the_screen_as_it_did_at_a_scale_of_1(self):
        p = self.program(GDK_SCALE="2")
        wid = p.window()
        at_2 = page_size(self.sb.wait_probe("the workspace", path="/workspace", top="true"))
        wait_until("the window's state saved at a scale of 2", lambda: (
            self.data_file(p, "window-state.json") or {}).get("main", {}).get("scale") == 2)
        self.closed_normally(p, wid)

        earlier = self.sb.documents_reported(path="/workspace", top="true")
        again = self.program()
        wid2 = again.window()
        at_1 = page_size(self.sb.wait_probe("the workspace again", not_of=earlier,
                                            path="/workspace", top="true"))
        # Twice the logical pixels: the same pixels of the screen, no smaller than the minimum.
        self.assertLessEqual(abs(at_1[0] - 2 * at_2[0]), 2, (at_2, at_1))
        self.assertLessEqual(abs(at_1[1] - 2 * at_2[1]), 2, (at_2, at_1))
        self.assertGreaterEqual(at_1, (900, 600))
        info = self.sb.x.info(wid2)
        self.assertGreaterEqual(min(info["x"], info["y"]), 0)
        self.assertLessEqual(info["x"] + info["width"], 1920)
        self.assertLessEqual(info["y"] + info["height"], 1080, "the whole window on the screen")

    def test_a_maximised_window_comes_back_maximised_at_its_place(self):
        p, wid = self.started()
        self.sb.x.move(wid, 150, 120)
        placed = self.sb.x.info(wid)
        self.sb.x.keys(wid, "super+Up")
        wait_until("the window to be maximised", lambda: MAXIMIZED <= self.sb.x.net_wm_state(wid))
        self.closed_normally(p, wid)

        again, wid2 = self.started()
        wait_until("the window to come back maximised",
                   lambda: MAXIMIZED <= self.sb.x.net_wm_state(wid2))
        self.sb.x.keys(wid2, "super+Down")
        wait_until("the window to leave the maximised state",
                   lambda: not (MAXIMIZED & self.sb.x.net_wm_state(wid2)))

        def back_at_its_place():
            info = self.sb.x.info(wid2)
            return info if (info["x"], info["y"]) == (placed["x"], placed["y"]) else None

        restored = wait_until("the window back at its place", back_at_its_place)
        self.assertEqual((restored["width"], restored["height"]),
                         (placed["width"], placed["height"]))

    def test_a_saved_place_on_no_monitor_is_ignored(self):
        p, wid = self.started()
        self.sb.x.resize(wid, 1000, 700)
        self.sb.wait_probe("the page to see the resize", ev="resize", width="1000")
        self.closed_normally(p, wid)
        state_files = [f for f in p.data_dir().iterdir()
                       if f.name not in ("settings.json", "saved.json") and f.suffix == ".json"]
        self.assertEqual(len(state_files), 1, "one window-state file in the data directory")
        state = json.loads(state_files[0].read_text())
        state["main"].update(x=5000, y=4000)
        state_files[0].write_text(json.dumps(state))

        again, wid2 = self.started()
        info = self.sb.x.info(wid2)
        self.assertLess(info["x"], 1920 - 64)
        self.assertLess(info["y"], 1080 - 32)
        self.assertGreaterEqual(info["x"], 0)
        self.assertGreaterEqual(info["y"], 0)
        # The rest of the saved state still applies.
        self.assertEqual(info["width"], 1000)


class SetupFailure(ProgramTest):

    def test_a_data_directory_that_cannot_be_created_ends_the_program_before_any_window(self):
        blocker = self.sb.root / "data" / "tech.velmora.desktop"
        blocker.write_text("not a directory")
        prog = self.program()
        status = prog.wait_exit()
        self.assertNotEqual(status, 0)
        self.assertRegex(prog.stderr(), r"(?m)^Failed to setup app: \S")
        self.assertIsNone(self.sb.x.find_window("Velmora"))
        self.assertEqual(self.sb.requests(), [])
        self.assertEqual(blocker.read_text(), "not a directory")

    def test_without_a_display_the_program_ends_with_its_message_before_any_file(self):
        prog = self.program(DISPLAY=":4711")   # no X server answers there
        self.assertEqual(prog.wait_exit(), 1)
        self.assertRegex(prog.stderr(), r"(?m)^Velmora desktop app: cannot open the display$")
        self.assertFalse((self.sb.root / "data" / "tech.velmora.desktop").exists())


FRAMES = """<!doctype html><meta charset="utf-8"><title>frames</title>
<script>
fetch('/__probe?' + new URLSearchParams({ev: 'frames', vlm: typeof window.__vlm,
      top: String(window === top)}));
</script>
<iframe src="/framed"></iframe>
<iframe src="https://other.test/framed"></iframe>
"""


class BridgeScript(ProgramTest):

    def test_runs_in_the_top_frame_of_a_store_page_and_not_in_its_frames(self):
        self.sb.page("store.test", "/workspace", FRAMES)
        self.program().window()
        top = self.sb.wait_probe("the top frame's report", ev="frames")
        self.assertEqual(top["vlm"], "object")
        same = self.sb.wait_probe("the same-origin frame", path="/framed", top="false")
        other = wait_until("the other site's frame", lambda: [
            r["params"] for r in self.sb.requests(host="other.test", path="/__probe")])[-1]
        self.assertEqual(same["vlm"], "undefined")
        self.assertEqual(other["vlm"], "undefined")
        self.assertEqual(other["top"], "false")


if __name__ == "__main__":
    unittest.main()
