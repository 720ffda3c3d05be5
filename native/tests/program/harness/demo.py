"""Shows Velmora to a person, for scripts/run.

  demo.py --program BIN --demo         against the test store in a private namespace (root)
  demo.py --program BIN                a plain first start on a virtual display

On a display (DISPLAY or WAYLAND_DISPLAY set) the window opens there and runs until it is
closed; the demo prints what the test store sees, the notifications and the addresses handed
to the default handler. Without a display the program runs on a virtual display instead: the
tool waits for the window and its first page, saves a screenshot, prints its path and stops
everything it started.
"""

import argparse
import os
import signal
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

from harness.program import Program, X  # noqa: E402
from harness.sandbox import Sandbox, read_jsonl  # noqa: E402


def host_display():
    if os.environ.get("DISPLAY"):
        env = {"DISPLAY": os.environ["DISPLAY"]}
        auth = os.environ.get("XAUTHORITY") or os.path.expanduser("~/.Xauthority")
        if os.path.exists(auth):
            env["XAUTHORITY"] = auth
        return env
    wayland = os.environ.get("WAYLAND_DISPLAY")
    if wayland:
        if not os.path.isabs(wayland):
            wayland = os.path.join(os.environ.get("XDG_RUNTIME_DIR", ""), wayland)
        return {"WAYLAND_DISPLAY": wayland}
    return None


def follow(sb, program):
    """Prints what happens until the program ends."""
    seen = {"store": 0, "notify": 0, "opened": 0}
    logs = {"store": sb.store_log, "notify": sb.notify_log, "opened": sb.opened_log}
    while program.running():
        for kind, path in logs.items():
            entries = read_jsonl(path)
            for e in entries[seen[kind]:]:
                if kind == "store" and e["path"] != "/__probe":
                    query = "?" + e["query"] if e["query"] else ""
                    print(f"  store: {e['method']} https://{e['host']}{e['path']}{query}")
                elif kind == "notify":
                    print(f"  notification: {e['summary']!r} {e['body']!r}")
                elif kind == "opened":
                    print(f"  handed to the default handler: {e['url']}")
            seen[kind] = len(entries)
        time.sleep(0.3)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--demo", action="store_true")
    ap.add_argument("--screenshot", default="velmora.png")
    args = ap.parse_args()

    # A terminated demo still stops what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    display = host_display()
    if display is None:
        print("run: no display (DISPLAY and WAYLAND_DISPLAY are unset); starting Velmora on a "
              "virtual display (Xvfb) instead")
    sb = Sandbox(host_display=display, namespace=args.demo, window_manager=True,
                 accessibility=True)
    with sb:
        sb.x = X(sb)
        if args.demo:
            sb.start_store()
            print("run: the test store answers at https://store.test inside a private network")
        program = Program(sb, args.program).start()
        if display:
            print("run: Velmora is open; close its window to end")
            try:
                follow(sb, program)
            except KeyboardInterrupt:
                pass
            return 0
        wid = program.window(timeout=60)
        if args.demo:
            sb.wait_probe("the store's workspace", timeout=30, path="/workspace")
        # The start page shows the saved catalog once its probe of the store fails (at most
        # 6 seconds); give it that long.
        time.sleep(2.0 if args.demo else 7.0)
        shot = Path(args.screenshot).resolve()
        shot.parent.mkdir(parents=True, exist_ok=True)
        sb.screenshot(shot)
        print(f"run: window {wid} is up; screenshot: {shot}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
