"""The program benchmark (scripts/bench program): Velmora against a bare GTK + WebKitGTK program
of the same window size loading the same addresses (floor.c), side by side in one run, in
interleaved rounds, inside the program tests' sandbox (virtual display, private bus, the test
store on loopback). Prints the run's load, then medians with their spread and the ratios to the
floor that draws pages as Velmora does here, with the bounds each figure has. A benchmark: it
measures and prints, it asserts nothing. The method is in docs/performance.md.

  bench.py --velmora BIN --floor BIN --dist DIR [--rounds N] [--before BIN] [--start-only]

--before adds a Velmora built from an earlier tree to every round, so that a change is measured
before and after in the same run.
"""

import argparse
import glob
import json
import os
import shutil
import statistics
import sys
import time
import traceback
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "tests" / "program"))

from harness.program import X  # noqa: E402
from harness.sandbox import Sandbox, stop_process, wait_until  # noqa: E402

import catalogs  # noqa: E402
from xdisplay import Connection, StallMeter, count_colour, enter_network_of  # noqa: E402

STORE = "https://store.test"
START_PAGE = "velmora://app/index.html"
OFFLINE_URL = "velmora://app/index.html?offline"
SCROLLBAR = 24              # px at the window's right edge that the overlay scrollbar may use
BORDER = 0x7C818B           # the offline page's border colour, which only it draws
DATA_DIR_NAME = "tech.velmora.desktop"
CALLS = 5                   # cache_products calls per run
SEARCHES = {"largest": ["157-v33", "42-v07", "299-v59"], "small": ["3", "4-da"]}
# The floor every ratio is to draws pages as Velmora does on this machine; the other two floors
# are printed beside it for reference: the engine's default drawing, and the web process confined
# as Velmora's is.
FLOORS = {"floor": [], "floor-engine": ["--engine-drawing"], "floor-confined": ["--confined"]}
KINDS = (*FLOORS, "velmora", "velmora-scanner")
PARTS = ("start: to the first request at the store", "start: probe to the store page asked for",
         "start: store page asked for to drawn")
# The bounds of the figures that have one, as a ratio to the floor.
BOUNDS = {figure: 1.05 for figure in (
    "start to the store page drawn", "process-tree PSS, store page shown (MB)",
    "largest catalog: open to table drawn", "offline start to a small catalog drawn",
    "offline start to the largest catalog drawn")}

# The store page both programs start on: a large text field with the focus, a report once the
# page is drawn (two animation frames after its load), and on Enter a series of cache_products
# calls of the largest offer, each reported before and after.
WORKSPACE = """<!doctype html><meta charset="utf-8"><title>Workspace</title>
<script src="/__t.js"></script>
<style>body{font:15px/1.5 sans-serif;margin:24px} input{font:32px monospace;width:900px;
padding:8px}</style>
<h1>Workspace</h1><p><input id="field" autocomplete="off" spellcheck="false"></p>
<script>
const field = document.getElementById('field');
field.focus();
const offer = fetch('/bench/offer.json', { cache: 'no-store' }).then((r) => r.json());
addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() => {
  const r = field.getBoundingClientRect();
  report('painted', { x: String(Math.round(r.left)), y: String(Math.round(r.top)),
    w: String(Math.round(r.width)), h: String(Math.round(r.height)),
    height: String(innerHeight) });
})));
field.addEventListener('keydown', async (e) => {
  if (e.key !== 'Enter') return;
  const items = await offer;
  for (let k = 0; k < CALLS; k++) {
    await report('call', { k: String(k), at: 'start' });
    try {
      await window.velmoraShell.invoke('cache_products', items);
    } catch (error) {
      report('call-error', { message: String(error && error.message || error) });
    }
    await report('call', { k: String(k), at: 'end' });
    await new Promise((resolve) => setTimeout(resolve, 300));
  }
  report('calls-done');
});
</script>""".replace("CALLS", str(CALLS))


# What each process of a program's tree is there for, by its name (/proc/PID/comm, 15 characters
# at most); the program itself is the UI process.
SANDBOX = "sandbox (bwrap, D-Bus proxy)"
ROLES = {"WebKitWebProces": "web process", "WebKitNetworkPr": "network process",
         "bwrap": SANDBOX, "xdg-dbus-proxy": SANDBOX}


def process_memory(pid):
    """Each process of the tree of pid (the program and all its descendants: web and network
    processes, the web process's sandbox) as (role, PSS, anonymous memory) in KiB. PSS shares a
    library's pages among all the processes that map them, other programs on the machine too, so
    it falls as others run the same engine (and a page of the engine's code that only this tree's
    web process touched is private to it); the anonymous memory is what the process itself
    allocated, whatever else runs."""
    parents = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                stat = (entry / "stat").read_text()
                parents.setdefault(int(stat[stat.rindex(")") + 2:].split()[1]), []).append(
                    int(entry.name))
            except (OSError, ValueError):
                pass
    rows, todo = [], [pid]
    while todo:
        p = todo.pop()
        todo.extend(parents.get(p, []))
        try:
            role = "UI process" if p == pid else ROLES.get(
                Path(f"/proc/{p}/comm").read_text().strip(), "other")
            pss = anonymous = 0
            for line in Path(f"/proc/{p}/smaps_rollup").read_text().splitlines():
                if line.startswith("Pss:"):
                    pss += int(line.split()[1])
                elif line.startswith("Anonymous:"):
                    anonymous += int(line.split()[1])
            rows.append((role, pss, anonymous))
        except OSError:
            pass
    return rows


class Bench:
    def __init__(self, args):
        self.args = args
        self.kinds = KINDS + (("before",) if args.before else ())
        self.figures = {}   # (figure, kind) -> [values]
        self.notes = []

    def add(self, figure, kind, value):
        self.figures.setdefault((figure, kind), []).append(value)

    # -- starting one program ------------------------------------------------------------------

    def fresh_env(self, run, saved, scanner=False):
        """Per-run home and XDG folders, with saved.json (and settings.json) in the data dir."""
        root = self.sb.root / "runs" / run
        shutil.rmtree(root, ignore_errors=True)
        dirs = {name: root / name for name in ("home", "data", "config", "cache", "runtime")}
        for d in dirs.values():
            d.mkdir(parents=True)
        os.chmod(dirs["runtime"], 0o700)
        data = dirs["data"] / DATA_DIR_NAME
        data.mkdir()
        (data / "saved.json").write_text(saved, encoding="utf-8")
        if scanner:
            (data / "settings.json").write_text(json.dumps({"scanner": True}))
        # The opener recorder's handlers, so that nothing is handed to a real browser.
        shutil.copytree(self.sb.root / "data" / "applications", dirs["data"] / "applications")
        shutil.copy(self.sb.root / "config" / "mimeapps.list", dirs["config"] / "mimeapps.list")
        env = self.sb.env(HOME=str(dirs["home"]), XDG_DATA_HOME=str(dirs["data"]),
                          XDG_CONFIG_HOME=str(dirs["config"]), XDG_CACHE_HOME=str(dirs["cache"]),
                          XDG_RUNTIME_DIR=str(dirs["runtime"]))
        return env, data

    def spawn(self, kind, env, data, first_url):
        if kind in FLOORS:
            argv = [self.args.floor, self.args.dist, str(data), first_url, OFFLINE_URL,
                    *FLOORS[kind]]
            title = "Velmora floor"
        else:
            argv = [self.args.before if kind == "before" else self.args.velmora]
            title = "Velmora"
        started = time.time()
        proc = self.sb.spawn(argv, env=env, group=True, log=f"{kind}")
        return proc, title, started

    def window(self, proc, title):
        wid = wait_until(f"the window of {title}",
                         lambda: self.sb.x.find_window(title, proc.pid, viewable=True), 30)
        info = self.sb.x.info(wid)
        return wid, info

    # -- what is measured ----------------------------------------------------------------------

    def probes_since(self, since, **match):
        return [r for r in self.sb.requests(path="/__probe")
                if r["time"] >= since and all(r["params"].get(k) == v for k, v in match.items())]

    def wait_probe(self, what, since, timeout=60, **match):
        return wait_until(what, lambda: self.probes_since(since, **match), timeout, 0.02)[-1]

    def catalog_drawn(self, screen, info, least):
        """Waits until the client area shows at least `least` pixels of the border colour;
        returns the time it first did and the grab."""
        last = []

        def look():
            pixels = screen.grab(info["x"], info["y"], info["width"], info["height"])
            last[:] = [pixels]
            return (time.time(), pixels) if count_colour(pixels, BORDER) >= least else None
        try:
            return wait_until("the saved catalog drawn", look, 60, 0.005)
        except AssertionError:
            raw = self.sb.logs / "catalog.bgra"
            raw.write_bytes(last[0])
            print(f"border pixels seen: {count_colour(last[0], BORDER)}; the screen "
                  f"is in {raw} ({info['width']}x{info['height']} BGRA)", file=sys.stderr)
            raise

    def body_top(self, pixels, info):
        """The first screen row below the table's header rule: the first row of the grab in
        which the border colour runs across most of the table's width."""
        stride = info["width"] * 4
        for y in range(info["height"]):
            if count_colour(pixels[y * stride:(y + 1) * stride], BORDER) > info["width"] * 0.6:
                return y + 2
        raise AssertionError("no header rule in the saved catalog")

    def table_region(self, pixels, info):
        """The table's part of the screen: below its header rule, without the strip at the right
        edge where the engine shows and fades its overlay scrollbar of its own accord."""
        top = self.body_top(pixels, info)
        return (info["x"], info["y"] + top, info["width"] - SCROLLBAR, info["height"] - top)

    def still(self, screen, region):
        """The region's pixels once two grabs 50 ms apart show the same: no frame of an earlier
        key is still being drawn."""
        last = [screen.grab(*region)]

        def same():
            time.sleep(0.05)
            now = screen.grab(*region)
            if now == last[0]:
                return now
            last[0] = now
            return None
        return wait_until("the screen to be still", same, 30, 0)

    def changed_after_key(self, screen, region, key, modifiers=()):
        """A key pressed on a still screen, timed to the region's first change."""
        before = self.still(screen, region)
        pressed = screen.key(key, modifiers)
        wait_until(f"the screen to change after {key}",
                   lambda: screen.grab(*region) != before, 60, 0.001)
        return (time.time() - pressed) * 1000

    def search(self, kind, label, screen, info, pixels, saved, queries):
        """Types each query key by key and erases it again; every key whose rows differ in what
        the first row shows is timed from the key press to the table's change on the screen."""
        region = self.table_region(pixels, info)
        keysym = {"-": "minus", " ": "space"}
        first = True
        for query in queries:
            typed = ""
            steps = [(c, typed := typed + c) for c in query]
            steps += [("BackSpace", query[:i]) for i in range(len(query) - 1, -1, -1)]
            shown = catalogs.rows(saved, "")[:1]
            for key, after in steps:
                rows = catalogs.rows(saved, after)[:1]
                name = keysym.get(key, key)
                if rows != shown:
                    ms = self.changed_after_key(screen, region, name)
                    which = "first key" if first else "key"
                    self.add(f"{label}: {which} to filtered table", kind, ms)
                    first = False
                else:
                    screen.key(name)
                    time.sleep(0.3)
                shown = rows
            time.sleep(0.2)

    def scroll(self, kind, screen, info, pixels):
        """PageDown from "Try again" (Tab from the search field), timed from the key to the first
        change of the table on the screen."""
        region = self.table_region(pixels, info)
        screen.key("Tab")
        time.sleep(0.3)
        for _ in range(8):
            self.add("largest catalog: PageDown to the table moving", kind,
                     self.changed_after_key(screen, region, "Next"))
            time.sleep(0.4)

    # -- the runs ------------------------------------------------------------------------------

    def online_run(self, kind, rnd):
        """Start on the store page, memory, key-to-paint, cache_products into the largest
        catalog, then the saved catalog opened on it and searched."""
        saved = self.largest_text
        env, data = self.fresh_env(f"{rnd}-{kind}", saved, scanner=kind.endswith("scanner"))
        first = f"{STORE}/workspace" if kind in FLOORS else START_PAGE
        since = time.time()
        proc, title, started = self.spawn(kind, env, data, first)
        try:
            painted = self.wait_probe("the workspace drawn", since, ev="painted")
            self.add("start to the store page drawn", kind, (painted["time"] - started) * 1000)
            self.start_parts(kind, since, started, painted["time"])
            if self.args.start_only:
                return
            wid, info = self.window(proc, title)
            self.sb.x.activate(wid)
            time.sleep(1.5)
            self.memory(kind, process_memory(proc.pid))

            screen = Connection(self.sb.display)
            try:
                p = painted["params"]
                offset = info["height"] - int(p["height"])
                field = (info["x"] + int(p["x"]) + 4, info["y"] + offset + int(p["y"]) + 4,
                         int(p["w"]) - 8, int(p["h"]) - 8)
                times = [self.changed_after_key(screen, field, k) for k in "abcdefghijkl"]
                self.add("key to paint in a store text field", kind, statistics.median(times))

                with StallMeter(self.sb.display, wid) as meter:
                    time.sleep(0.3)
                    since = time.time()
                    screen.key("Return")
                    self.wait_probe("the cache_products calls", since, ev="calls-done")
                    calls = self.probes_since(since, ev="call")
                    errors = self.probes_since(since, ev="call-error")
                    if errors:
                        self.notes.append(f"{kind}: cache_products failed: "
                                          f"{errors[0]['params'].get('message')}")
                    for k in range(CALLS):
                        s = [c["time"] for c in calls if c["params"]["k"] == str(k)]
                        self.add("longest UI stall per cache_products (full catalog)", kind,
                                 meter.longest(min(s), max(s)))

                (data / "saved.json").write_text(saved, encoding="utf-8")
                with StallMeter(self.sb.display, wid) as meter:
                    time.sleep(0.3)
                    pressed = screen.key("o", ("Control_L", "Shift_L"))
                    drawn, pixels = self.catalog_drawn(screen, info, self.largest_least)
                    self.add("largest catalog: open to table drawn", kind,
                             (drawn - pressed) * 1000)
                    self.add("longest UI stall, cached_products (largest)", kind,
                             meter.longest(pressed, drawn))
                time.sleep(0.5)
                self.search(kind, "largest catalog", screen, info, pixels, self.largest,
                            SEARCHES["largest"])
                self.scroll(kind, screen, info, pixels)
            finally:
                screen.close()
        finally:
            stop_process(proc)

    def memory(self, kind, rows):
        """The tree's PSS and anonymous memory, then its PSS by role, with the number of web
        processes (one that stayed after its page, or a spare one started ahead, shows there)."""
        self.add("process-tree PSS, store page shown (MB)", kind, sum(r[1] for r in rows) / 1024)
        self.add("process-tree anonymous memory, store page shown (MB)", kind,
                 sum(r[2] for r in rows) / 1024)
        for role in ("UI process", "web process", "network process", SANDBOX, "other"):
            mine = [r for r in rows if r[0] == role]
            if mine or role == SANDBOX:   # the floor's 0 beside Velmora's
                self.add(f"  PSS: {role} (MB)", kind, sum(r[1] for r in mine) / 1024)
        self.add("  web processes running", kind, sum(r[0] == "web process" for r in rows))

    def start_parts(self, kind, since, started, painted):
        """Where a start's time went, by the store's clock: to the first request at the store
        (Velmora's start page's probe, robots.txt; the floor's store page), from the probe to the
        store page asked for (Velmora only), and from there to that page drawn."""
        asked = {r["path"]: r["time"] for r in reversed(self.sb.requests())
                 if r["time"] >= since and r["path"] in ("/robots.txt", "/workspace")}
        if "/workspace" not in asked:
            return
        first = asked.get("/robots.txt", asked["/workspace"])
        self.add(PARTS[0], kind, (first - started) * 1000)
        if "/robots.txt" in asked:
            self.add(PARTS[1], kind, (asked["/workspace"] - first) * 1000)
        self.add(PARTS[2], kind, (painted - asked["/workspace"]) * 1000)

    def offline_run(self, kind, rnd, size):
        """Start with the store down on a saved catalog, small or largest: start to the catalog
        drawn, and (small) the search in it."""
        saved = catalogs.file_text(self.small) if size == "small" else self.largest_text
        least = self.small_least if size == "small" else self.largest_least
        env, data = self.fresh_env(f"{rnd}-{kind}-offline-{size}", saved)
        self.sb.stop_store()
        proc, title, started = self.spawn(kind, env, data, START_PAGE)
        try:
            screen = Connection(self.sb.display)
            try:
                wid, info = self.window(proc, title)
                drawn, pixels = self.catalog_drawn(screen, info, least)
                self.add(f"offline start to {'a small' if size == 'small' else 'the largest'} "
                         "catalog drawn", kind, (drawn - started) * 1000)
                if self.args.start_only or size != "small":
                    return
                self.sb.x.activate(wid)
                time.sleep(0.5)
                self.search(kind, "small catalog", screen, info, pixels, self.small,
                            SEARCHES["small"])
            finally:
                screen.close()
        finally:
            stop_process(proc)
            self.sb.start_store()

    def run(self):
        self.largest = catalogs.largest()
        self.largest_text = catalogs.file_text(self.largest)
        self.small = catalogs.small()
        # The search field, the button, the header rule and two (largest) or all (small) row rules.
        self.largest_least = 3500
        self.small_least = 15000
        programs = [self.args.velmora, self.args.floor, self.args.dist, self.args.before]
        self.load = [Path("/proc/loadavg").read_text().strip()]
        started = time.time()
        print(f"load at the start: {self.load[0]} ({os.cpu_count()} cores)", file=sys.stderr,
              flush=True)
        with Sandbox(keep=[p for p in programs if p]) as sb:
            self.sb = sb
            sb.x = X(sb)
            enter_network_of(sb.holder.pid)
            sb.start_store()
            sb.page("store.test", "/workspace", WORKSPACE)
            sb.page("store.test", "/bench/offer.json", json.dumps(catalogs.offer()))
            try:
                for rnd in range(self.args.rounds):
                    # Interleaved: each round starts with the next kind.
                    kinds = self.kinds
                    order = kinds[rnd % len(kinds):] + kinds[:rnd % len(kinds)]
                    for kind in order:
                        self.online_run(kind, rnd)
                    for size in ("small", "largest"):
                        for kind in order:
                            self.offline_run(kind, rnd, size)
                    print(f"round {rnd + 1} of {self.args.rounds} done after "
                          f"{(time.time() - started) / 60:.1f} min", file=sys.stderr, flush=True)
                    if rnd + 1 < self.args.rounds:
                        self.report(file=sys.stderr)   # so far
            except BaseException:
                # Told before the sandbox and its display go away.
                traceback.print_exc()
                raise
        self.load.append(Path("/proc/loadavg").read_text().strip())
        self.minutes = (time.time() - started) / 60
        self.report()

    # -- the table -----------------------------------------------------------------------------

    def report(self, file=sys.stdout):
        """The run's load, then each figure as a block: one line per program with its median,
        spread and ratio to the floor, the bound beside the figure and a mark where Velmora's
        ratio is above it."""
        def cell(values, percentile=False):
            values = sorted(values)
            mid = statistics.median(values)
            text = f"{mid:.1f} [{values[0]:.1f}-{values[-1]:.1f}]"
            if percentile and len(values) >= 2:
                p95 = values[min(len(values) - 1, round(0.95 * (len(values) - 1)))]
                text += f" p95 {p95:.1f}"
            return text, mid

        load = f"load (/proc/loadavg) at the start {self.load[0]}"
        if len(self.load) > 1:
            load += f", at the end {self.load[1]}"
        rounds = f"{self.args.rounds} interleaved round{'s' if self.args.rounds != 1 else ''}"
        if hasattr(self, "minutes"):
            rounds += f" in {self.minutes:.1f} min"
        drawing = ("draws pages itself (hardware acceleration policy NEVER: no "
                   "/dev/dri/renderD*)" if not glob.glob("/dev/dri/renderD*") else
                   "composites through GL (a render node is there)")
        print(f"\n{load}; {os.cpu_count()} cores\n"
              f"Program benchmark: {rounds}; median [min-max] in ms unless named; ratio = "
              f"median / the floor's median\n"
              f"The floor {drawing}, as Velmora does on this machine; beside it, for reference, "
              "the floor with the engine's default drawing and the floor with its web process "
              "confined as Velmora's (bubblewrap)", file=file)
        names = {"floor": "floor", "floor-engine": "floor, the engine's default drawing",
                 "floor-confined": "floor, confined", "velmora": "Velmora",
                 "velmora-scanner": "Velmora, scanner mode on", "before": "before"}
        figures = []
        for figure, _ in self.figures:
            if figure not in figures:
                figures.append(figure)
        # A start's parts right after the start, whichever program ran first.
        parts = [f for f in figures if f.startswith("start:")]
        figures = [f for f in figures if f not in parts]
        if "start to the store page drawn" in figures:
            at = figures.index("start to the store page drawn") + 1
            figures[at:at] = sorted(parts, key=PARTS.index)
        for figure in figures:
            bound = BOUNDS.get(figure)
            print(f"\n{figure}" + (f"  (bound: {bound:.2f}x the floor)" if bound else ""),
                  file=file)
            keyed = "key to filtered" in figure
            floor_mid, mids = None, {}
            for kind in self.kinds:
                values = self.figures.get((figure, kind))
                if not values:
                    continue
                text, mids[kind] = cell(values, keyed)
                line = f"  {names[kind]:36} {text:>40}"
                if kind == "floor":
                    floor_mid = mids[kind]
                elif floor_mid:
                    ratio = mids[kind] / floor_mid
                    line += f"  {ratio:5.2f}x"
                    if bound and kind.startswith("velmora") and ratio > bound:
                        line += "  MISSES"
                if kind == "before" and mids.get("velmora") is not None and mids[kind]:
                    line += f"  Velmora / before {mids['velmora'] / mids[kind]:.2f}x"
                print(line, file=file)
        for note in self.notes:
            print("note:", note, file=file)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--velmora", required=True)
    ap.add_argument("--floor", required=True)
    ap.add_argument("--dist", required=True)
    ap.add_argument("--rounds", type=int, default=7)
    ap.add_argument("--before", help="a Velmora built from an earlier tree, run in every round too")
    ap.add_argument("--start-only", action="store_true",
                    help="only the starts (to the store page drawn, with its parts, and the "
                    "offline starts), so that many rounds fit in a few minutes")
    args = ap.parse_args()
    if os.geteuid() != 0:
        sys.exit("bench.py: the sandbox's private network namespace needs root")
    Bench(args).run()


if __name__ == "__main__":
    main()
