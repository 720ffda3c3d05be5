"""Driving the real program in a sandbox: start it, find its window, read the window's
geometry and state, press keys, click, minimise; and the test case base class."""

import json
import os
import re
import subprocess
import sys
import time
import unittest
from pathlib import Path

from .sandbox import CHECKOUT, TIMEOUT, Sandbox, stop_process, tail, wait_until

TITLE = "Velmora"
DATA_DIR_NAME = "tech.velmora.desktop"
KEEP_DIR = os.environ.get("VELMORA_PROGRAM_TEST_OUTPUT")   # screenshots of failures go here
# The developer's profile, which the program shows in Help.
DEVELOPER = json.loads((CHECKOUT / "packages/ui/brand/developer.json").read_text(encoding="utf-8"))


def program_path():
    path = os.environ.get("VELMORA_BIN")
    if not path or not Path(path).is_file():
        raise unittest.SkipTest("VELMORA_BIN does not name the built program")
    return path


def seed_data_file(sb, name, text):
    """Puts a file in the program's data directory before the program starts."""
    data = sb.root / "data" / DATA_DIR_NAME
    data.mkdir(parents=True, exist_ok=True)
    (data / name).write_text(text, encoding="utf-8")


class Program:
    """One process of the program inside a sandbox."""

    count = 0

    def __init__(self, sandbox, binary=None):
        self.sb = sandbox
        self.binary = str(Path(binary or program_path()).resolve())
        Program.count += 1
        self.name = f"program-{Program.count}"
        self.proc = None

    def start(self, **env):
        self.err = self.sb.logs / f"{self.name}.err"
        # Started in the home folder, as a desktop starts programs: what it writes where it
        # stands (GTK's "Print to File") stays in the sandbox.
        self.proc = self.sb.spawn([self.binary], env=self.sb.env(**env), group=True,
                                  log=self.name, cwd=self.sb.root / "home")
        return self

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_exit(self, timeout=TIMEOUT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{self.name} still runs after {timeout:g}s") from None

    def stderr(self):
        return self.err.read_text(encoding="utf-8", errors="replace")

    def stop(self):
        stop_process(self.proc)

    def window(self, timeout=TIMEOUT):
        """The id of the program's main window, once it is mapped."""
        return wait_until(f"the window titled {TITLE!r} of {self.name}",
                          lambda: self.sb.x.find_window(TITLE, self.pid, viewable=True),
                          timeout)

    def data_dir(self):
        return Path(self.sb.env()["XDG_DATA_HOME"]) / DATA_DIR_NAME


class X:
    """xdotool, xwininfo and xprop on the sandbox's display."""

    def __init__(self, sandbox):
        self.sb = sandbox

    def _out(self, *argv, check=True):
        return self.sb.run(list(argv), check=check).stdout

    def find_window(self, title, pid=None, viewable=False):
        """A top-level window with exactly this title (of this process), or None."""
        out = self._out("xdotool", "search", "--name", f"^{re.escape(title)}$", check=False)
        for wid in (int(w) for w in out.split()):
            props = self.props(wid)
            if pid is not None and props.get("_NET_WM_PID(CARDINAL)") != str(pid):
                continue
            if "WM_CLASS(STRING)" not in props:
                continue
            if viewable:
                try:
                    viewable_now = self.info(wid)["map_state"] == "IsViewable"
                except subprocess.CalledProcessError:
                    continue   # gone between the search and now: a window being destroyed
                if not viewable_now:
                    continue
            return wid
        return None

    def title(self, wid):
        return self._out("xdotool", "getwindowname", str(wid)).rstrip("\n")

    def windows(self, pid):
        """The viewable top-level windows of a process."""
        out = self._out("xdotool", "search", "--onlyvisible", "--pid", str(pid), check=False)
        return [w for w in (int(x) for x in out.split()) if "WM_CLASS(STRING)" in self.props(w)]

    def props(self, wid):
        out = self._out("xprop", "-id", str(wid), check=False)
        props = {}
        for line in out.splitlines():
            m = re.match(r"^(\S+?)\s*(?:=|:)\s*(.*)$", line)
            if m:
                props[m.group(1)] = m.group(2).strip()
        return props

    def info(self, wid):
        out = self._out("xwininfo", "-id", str(wid))
        get = lambda key: re.search(rf"^\s*{key}:\s*(\S+)", out, re.M).group(1)  # noqa: E731
        return {"x": int(get("Absolute upper-left X")), "y": int(get("Absolute upper-left Y")),
                "width": int(get("Width")), "height": int(get("Height")),
                "map_state": get("Map State")}

    def size(self, wid):
        i = self.info(wid)
        return i["width"], i["height"]

    def picture_with_frame(self, wid, path):
        """A screenshot of the window with the frame the window manager drew around it."""
        i = self.info(wid)
        extents = self.props(wid).get("_NET_FRAME_EXTENTS(CARDINAL)", "0, 0, 0, 0")
        left, right, top, bottom = (int(v) for v in extents.split(","))
        geometry = (f"{i['width'] + left + right}x{i['height'] + top + bottom}"
                    f"+{i['x'] - left}+{i['y'] - top}")
        self.sb.run(["import", "-window", "root", "-crop", geometry, "+repage", str(path)])
        return path

    def net_wm_state(self, wid):
        value = self.props(wid).get("_NET_WM_STATE(ATOM)", "")
        return {s.strip() for s in value.split(",") if s.strip()}

    def wm_state(self, wid):
        """The ICCCM state the window manager gives the window: Normal, Iconic or None."""
        out = self._out("xprop", "-id", str(wid), "WM_STATE", check=False)
        m = re.search(r"window state:\s*(\w+)", out)
        return m.group(1) if m else None

    def active_window(self):
        out = self._out("xdotool", "getactivewindow", check=False).strip()
        return int(out) if out.isdigit() else None

    def activate(self, wid):
        """Activates the window and waits until the X keyboard focus is in it too: the window
        manager marks a window active and gives it the focus one after the other, and a key
        typed in between is lost."""
        self._out("xdotool", "windowactivate", "--sync", str(wid))
        wait_until("the keyboard focus in the window", lambda: self._out(
            "xdotool", "getwindowfocus", check=False).strip() == str(wid))

    # Keys named by the character they type, where the keysym's name is another.
    KEYSYMS = {"-": "minus", ".": "period", "_": "underscore", " ": "space", "/": "slash",
               ":": "colon", ",": "comma", "+": "plus", "=": "equal"}

    def keys(self, wid, *keys, apart_ms=150, burst=False):
        """Types the keys, as a user's keyboard does: each is a key combination ("ctrl+r",
        "Return") or one character (so *"gasket" types a word), apart_ms milliseconds apart
        (a person's pace unless told). The window wid is activated first and has the keyboard
        focus when the first key comes; with wid None they go to whatever has it (an open
        menu, a dialog). burst: as a keyboard-wedge scanner types, all at once (key_burst.py):
        the X server stamps them a millisecond or so apart however busy the machine is, where
        keys spaced by xdotool can arrive tens of milliseconds apart."""
        if wid is not None:
            self.activate(wid)
        names = [self.KEYSYMS.get(k, k) for k in keys]
        if not names:
            return
        if burst:
            self.sb.run([sys.executable, str(Path(__file__).with_name("key_burst.py")), *names])
        else:
            self._out("xdotool", "key", "--clearmodifiers", "--delay", str(apart_ms), *names)

    def _on_screen(self, wid, x, y):
        """The screen's coordinates of (x, y) in the window's client area (with wid None, they
        are the screen's already). xdotool's --sync returns at once where the pointer is there
        already only on the screen's coordinates: relative to a window it waits for a move."""
        if wid is None:
            return str(x), str(y)
        i = self.info(wid)
        return str(i["x"] + x), str(i["y"] + y)

    def click(self, wid, x, y, button=1, holding=None, times=1):
        """A real click of the mouse button at (x, y) in the window's client area, times times,
        with the key combination holding ("ctrl") held down; the window is activated first.
        With wid None, (x, y) is a place on the screen and nothing is activated."""
        if wid is not None:
            self.activate(wid)
        down = ["keydown", holding] if holding else []
        up = ["keyup", holding] if holding else []
        self._out("xdotool", "mousemove", "--sync", *self._on_screen(wid, x, y), *down,
                  "click", "--repeat", str(times), str(button), *up)

    def point(self, wid, x, y):
        """Moves the pointer to (x, y) in the window's client area (with wid None, on the
        screen: point(None, 0, 0) takes it away to the corner), clicking nothing."""
        self._out("xdotool", "mousemove", "--sync", *self._on_screen(wid, x, y))

    def minimize(self, wid):
        self._out("xdotool", "windowminimize", "--sync", str(wid))

    def frame_place(self, wid):
        """Where the frame the window manager drew around the window is."""
        i = self.info(wid)
        extents = self.props(wid).get("_NET_FRAME_EXTENTS(CARDINAL)", "0, 0, 0, 0")
        left, _, top, _ = (int(v) for v in extents.split(","))
        return i["x"] - left, i["y"] - top

    def move(self, wid, x, y):
        """Moves the window's frame to (x, y), and waits until it is there: xdotool's --sync
        gives up after a short while, and on a loaded machine the window was read still at
        its old place."""
        self._out("xdotool", "windowmove", "--sync", str(wid), str(x), str(y))
        wait_until(f"the window moved to {x}, {y}", lambda: self.frame_place(wid) == (x, y))

    def resize(self, wid, width, height):
        self._out("xdotool", "windowsize", str(wid), str(width), str(height))

    def close(self, wid):
        """Closes the window as the close button of its title bar does: the window manager's
        _NET_CLOSE_WINDOW, which it answers with the window's WM_DELETE_WINDOW."""
        self.sb.run([sys.executable, str(Path(__file__).with_name("wm_close.py")), str(wid)])

    def close_by_key(self, wid):
        """Closes the window with Alt+F4, the window manager's key for its Close. The window
        manager closes the window it holds active, so the key is typed once the window is the
        active one in the window manager's view and has the keyboard focus; a window that does
        not get there fails the test naming that, not as a program that did not close."""
        self.activate(wid)
        wait_until("the window active in the window manager's view before Alt+F4",
                   lambda: self.active_window() == wid)
        self.keys(None, "alt+F4")


class ProgramTest(unittest.TestCase):
    """A test with its own sandbox and the test store running. Subclasses may set
    window_manager / notifications / store / accessibility to change the environment."""

    window_manager = True
    notifications = True
    store = True
    accessibility = False   # True: the program's accessibility bridge on (harness/accessibility.py)

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("program tests need root for their private namespace (unshare)")
        self.sb = Sandbox(window_manager=self.window_manager, notifications=self.notifications,
                          accessibility=self.accessibility)
        self.sb.start()
        self.addCleanup(self.sb.close)
        self.sb.x = X(self.sb)
        self.addCleanup(self._keep_evidence)
        if self.store:
            self.sb.start_store()

    def _failed(self):
        result = self._outcome.result
        return any(test is self for test, _ in result.failures + result.errors)

    def _screenshot_on_failure(self):
        """Takes the picture of a failure while the program's window is still there, and notes
        how each program of the test stands before the cleanup stops it."""
        if not self.sb.logs.is_dir():
            return   # removed under the test; _keep_evidence says so
        if self._failed() and not (self.sb.logs / "screen.png").exists():
            try:
                self.sb.screenshot(self.sb.logs / "screen.png")
            except Exception:  # noqa: BLE001  (evidence only; the failure is reported already)
                pass
            with open(self.sb.logs / "programs.txt", "w", encoding="utf-8") as f:
                for p in getattr(self, "_programs", []):
                    status = p.proc.poll()
                    f.write(f"{p.name}: " + ("still running" if status is None
                                            else f"exited with status {status}") + "\n")

    def _keep_evidence(self):
        """On a failure: the tails of the program's and the services' logs in the test's own
        output, which CTest prints, and every log with a screenshot in KEEP_DIR."""
        if not self._failed():
            return
        if not self.sb.logs.is_dir():
            print(f"\n==== the folder of {self.id()}, {self.sb.root}, was removed while the test "
                  "ran, by something outside the test: its logs are lost, and a service that "
                  "writes there (the store's request log, a recorder) fails with them",
                  file=sys.stderr, flush=True)
            return
        self._screenshot_on_failure()
        logs = sorted((f for f in self.sb.logs.iterdir() if f.suffix != ".png"),
                      key=lambda f: (not f.name.startswith("program-"), f.name))
        report = [f"\n==== logs of {self.id()} (the last lines of each) ===="]
        for f in logs:
            program_err = f.name.startswith("program-") and f.suffix == ".err"
            if program_err or f.stat().st_size:
                report += [f"---- {f.name}", tail(f, lines=60 if f.suffix == ".err" else 15)]
        print("\n".join(report), file=sys.stderr, flush=True)
        if not KEEP_DIR:
            return
        out = Path(KEEP_DIR) / self.id()
        out.mkdir(parents=True, exist_ok=True)
        for f in self.sb.logs.iterdir():
            (out / f.name).write_bytes(f.read_bytes())
        print(f"==== kept in {out}", file=sys.stderr, flush=True)

    def program(self, **env):
        p = Program(self.sb).start(**env)
        self._programs = getattr(self, "_programs", []) + [p]
        self.addCleanup(p.stop)
        self.addCleanup(self._screenshot_on_failure)
        return p

    def started(self, **env):
        """Starts the program and waits for its window and for the store's workspace to load
        in it (the start page forwards there when the store answers). A workspace that an
        earlier program loaded does not count."""
        earlier = self.sb.documents_reported(path="/workspace", top="true")
        p = self.program(**env)
        wid = p.window()
        self.sb.wait_probe("the workspace page to load", not_of=earlier, path="/workspace",
                           top="true")
        return p, wid

    def click_reported(self, wid, element_id, button=1, holding=None, **match):
        """Clicks, with the mouse, the element whose place the page reported (reportTarget),
        as X.click does; keyword arguments pick the report, e.g. by the page's path."""
        target = self.sb.wait_probe(f"the place of #{element_id}", ev="target", id=element_id,
                                    **match)
        # The web view fills the window below the menu bar.
        offset = self.sb.x.size(wid)[1] - int(target["height"])
        self.sb.x.click(wid, int(target["x"]), int(target["y"]) + offset, button, holding)

    def settle(self, seconds=1.5):
        """Gives something that should not happen the time it would take to show up."""
        time.sleep(seconds)

    def pixels_of_colour(self, wid, colour):
        """How many pixels of the window's client area have exactly this colour."""
        shot = self.sb.screenshot(self.sb.root / "screen.png")
        i = self.sb.x.info(wid)
        r = self.sb.run(["convert", str(shot), "-crop",
                         f"{i['width']}x{i['height']}+{i['x']}+{i['y']}", "+repage",
                         "-fill", "black", "+opaque", colour, "-fill", "white",
                         "-opaque", colour, "-format", "%[fx:round(mean*w*h)]", "info:"])
        return int(float(r.stdout))   # ImageMagick writes a large count as 1.07e+06

    def wait_catalog_drawn(self, wid, timeout=TIMEOUT):
        """Waits until the window shows the saved-catalog view with its stylesheet: it draws
        the search field, the button and the table rules in its border colour #7c818b, which
        neither the engine's defaults nor the test store's pages use."""
        wait_until("the saved catalog drawn with its stylesheet",
                   lambda: self.pixels_of_colour(wid, "#7c818b") > 500, timeout)

    def wait_saved_catalog_opened(self, wid, probes):
        """Waits for the store page to give way to the saved-catalog view, and checks that the
        store was not probed on the way: it had `probes` probes before."""
        self.sb.wait_probe("the store page to be left", ev="hide", path="/workspace")
        self.wait_catalog_drawn(wid)
        self.settle()   # the time a probe of the store, which must not come, would take
        self.assertEqual(len(self.sb.requests(path="/robots.txt")), probes,
                         "the saved catalog opens without probing the store")

    def start_on_the_saved_catalog(self, **env):
        """Starts the program with the store stopped, waits for the start page to turn to the
        saved catalog, and starts the store again."""
        self.sb.stop_store()
        p = self.program(**env)
        wid = p.window()
        self.wait_catalog_drawn(wid)
        self.sb.start_store()
        return p, wid

    def data_file(self, program, name):
        path = program.data_dir() / name
        return json.loads(path.read_text(encoding="utf-8")) if path.exists() else None

    def documents(self, host="store.test"):
        """Paths of the top-level and frame documents the web view asked the store for."""
        return [r["path"] for r in self.sb.requests(host=host)
                if r["headers"].get("sec-fetch-dest") in ("document", "iframe")]

