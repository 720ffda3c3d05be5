"""A private world for one program test: network and mount namespace, display, session bus,
recorders, fresh per-user directories. Everything started here is stopped by its process id."""

import ctypes
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path
from shlex import quote

from . import certs

HERE = Path(__file__).resolve().parent
PYTHON = "/usr/bin/python3"   # Debian's, which has python3-gi
HOSTS = ("store.test", "sub.store.test", "other.test")
SCREEN = (1920, 1080)
CHECKOUT = HERE.parents[3]
# The places the namespace has empty, of its own: no lock file, socket or folder an earlier
# program or a service of the machine left there (an X server's, a system bus's) is seen.
PRIVATE_PLACES = (("/tmp", "1777"), ("/run", "0755"))
# The tests' folders live in memory where the machine has a memory file system: the program's
# durable writes (fsync) then never wait for a disk that other work keeps busy, which on ext4
# can hold one small file's fsync up behind everything else being written.
MEMORY_DIR = "/dev/shm" if os.access("/dev/shm", os.W_OK | os.X_OK) else None


def _die_with_parent():
    """Runs in a child before exec: the kernel sends it SIGTERM should the test process die
    without cleaning up (a killed test run), so nothing is left behind."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


# The shortest wait for anything a loaded machine may be slow to do: a window, a process, a
# page, a file. A wait that succeeds early costs nothing.
TIMEOUT = 30.0


def wait_until(what, check, timeout=TIMEOUT, interval=0.1):
    """Polls check() until it returns something truthy; returns that, or fails naming what."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:g}s waiting for {what}")
        time.sleep(interval)


def read_jsonl(path):
    try:
        text = Path(path).read_text(encoding="utf-8")
    except FileNotFoundError:
        return []
    # A line being written may be incomplete; only whole lines count.
    return [json.loads(line) for line in text.splitlines(keepends=True) if line.endswith("\n")]


def tail(path, lines=30, start=0):
    """The last lines of a log file from byte offset start on, or a note that there are none."""
    try:
        with open(path, "rb") as f:
            f.seek(start)
            text = f.read().decode("utf-8", "replace")
    except FileNotFoundError:
        return "(no output)"
    kept = text.splitlines()[-lines:]
    return "\n".join(kept) if kept else "(no output)"


def ready_line(stream, timeout=TIMEOUT):
    """The first line a starting service writes to its pipe (a file object or a descriptor),
    or "" when it writes none within the timeout or closes the pipe first."""
    fd = stream if isinstance(stream, int) else stream.fileno()
    line = b""
    deadline = time.monotonic() + timeout
    while not line.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return ""
        chunk = os.read(fd, 1)
        if not chunk:
            return ""
        line += chunk
    return line.decode("utf-8", "replace").strip()


def stop_process(proc, grace=5.0):
    """Ends a process this harness started, with its process group when it leads one."""
    if proc is None:
        return
    if proc.poll() is None:
        leads_group = os.getpgid(proc.pid) == proc.pid
        for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, grace)):
            try:
                os.killpg(proc.pid, sig) if leads_group else os.kill(proc.pid, sig)
                proc.wait(wait)
                break
            except ProcessLookupError:
                break
            except subprocess.TimeoutExpired:
                continue
    for stream in (proc.stdout, proc.stderr):
        if stream:
            stream.close()


class Sandbox:
    """One namespace with its services. Use as a context manager, or start()/close()."""

    def __init__(self, window_manager=True, notifications=True, host_display=None,
                 namespace=True, accessibility=False, keep=()):
        """host_display: environment variables of a display to use instead of a virtual one
        (DISPLAY and XAUTHORITY, or WAYLAND_DISPLAY as an absolute path), for a person
        watching. namespace=False: no private network (and no test store), for a plain run.
        accessibility: leave the accessibility bridge to the desktop, as a person's run does;
        the program tests switch it off (NO_AT_BRIDGE). keep: files and folders of the
        machine's /tmp or /run that the namespace's own must keep reachable at their paths (the
        programs a benchmark runs), besides the sandbox's folder, the checkout and VELMORA_BIN."""
        self.namespace = namespace
        self.accessibility = accessibility
        self.window_manager = window_manager and not host_display
        self.notifications = notifications
        self.host_display = host_display or {}
        self.keep = [Path(p) for p in keep]
        self._procs = []
        self.root = None
        self.holder = None
        self.display = None
        self.bus_address = None
        self.notify_server = None
        self.store = None

    # -- setup ------------------------------------------------------------------------------

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def _start(self):
        if self.namespace and os.geteuid() != 0:
            raise RuntimeError("the private network and mount namespace needs root")
        self.root = Path(tempfile.mkdtemp(prefix="velmora-prog-", dir=MEMORY_DIR))
        for d in ("home", "data", "config", "cache", "runtime", "logs", "pages"):
            (self.root / d).mkdir()
        os.chmod(self.root / "runtime", 0o700)
        self.logs = self.root / "logs"
        self.pages = self.root / "pages"
        self.notify_log = self.logs / "notifications.jsonl"
        self.opened_log = self.logs / "opened.jsonl"
        self.store_log = self.logs / "store.jsonl"

        if self.namespace:
            self._start_namespace()
        if not self.host_display:
            self._start_display()
        self._start_bus()
        if self.window_manager:
            self._start_window_manager()
        if self.notifications:
            self.start_notification_server()
        self._install_url_recorder()

    def _start_namespace(self):
        """A network namespace with only loopback, where the test hosts are 127.0.0.1 and the
        system's CA bundle also holds the test CA, and a mount namespace with an empty /tmp and
        /run of its own; all of these are mounts that vanish with the namespace."""
        ca = certs.test_ca()
        # The namespace's /tmp hides the test process's, where the test CA was made.
        tls = self.root / "tls"
        tls.mkdir()
        self.server_cert = Path(shutil.copy(ca.server_cert, tls))
        self.server_key = Path(shutil.copy(ca.server_key, tls))
        (self.root / "hosts").write_text(
            "127.0.0.1 localhost\n" + "".join(f"127.0.0.1 {h}\n" for h in HOSTS))
        bundle = Path("/etc/ssl/certs/ca-certificates.crt").read_text() + ca.ca_cert.read_text()
        (self.root / "bundle.crt").write_text(bundle)
        # A second loopback address makes glibc resolve IPv4 names (AI_ADDRCONFIG); a default
        # route makes the web view consider itself online.
        setup = "; ".join([
            "set -e",
            "ip link set lo up",
            "ip addr add 127.0.0.2/8 dev lo",
            "ip route add default dev lo",
            f"mount --bind {quote(str(self.root / 'hosts'))} /etc/hosts",
            f"mount --bind {quote(str(self.root / 'bundle.crt'))} "
            "/etc/ssl/certs/ca-certificates.crt",
            *self._private_places(),
            # Xvfb's socket folder. The program's sandboxed web process has a network namespace
            # of its own, so it cannot reach the display's abstract socket and connects through
            # /tmp/.X11-unix/X<n>, which is this namespace's own like Xvfb's lock file: every
            # sandbox can take any display number.
            "mkdir -p -m 1777 /tmp/.X11-unix",
            "echo ready",
            "exec sleep infinity",
        ])
        with open(self.logs / "namespace.err", "ab") as err:
            self.holder = subprocess.Popen(
                ["unshare", "--mount", "--net", "--propagation", "private", "sh", "-c", setup],
                stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, stderr=err,
                start_new_session=True, text=True, preexec_fn=_die_with_parent)
        self._procs.append(self.holder)
        if ready_line(self.holder.stdout) != "ready":
            raise RuntimeError("the private namespace could not be set up: "
                               + tail(self.logs / "namespace.err"))

    def _kept(self):
        """What must stay reachable at its own path inside the namespace: the sandbox's folder,
        the checkout (the harness, the build), the program and a person's display."""
        kept = [self.root, CHECKOUT, *self.keep]
        if os.environ.get("VELMORA_BIN"):
            kept.append(Path(os.environ["VELMORA_BIN"]).resolve().parent)
        display = re.fullmatch(r"(?:unix)?:(\d+)(?:\.\d+)?", self.host_display.get("DISPLAY", ""))
        if display:
            kept.append(Path(f"/tmp/.X11-unix/X{display.group(1)}"))
        for name in ("XAUTHORITY", "WAYLAND_DISPLAY"):
            if os.path.isabs(self.host_display.get(name, "")):
                kept.append(Path(self.host_display[name]))
        return [Path(os.path.realpath(p)) for p in kept if os.path.exists(p)]

    def _private_places(self):
        """The commands that give the namespace an empty tmpfs on /tmp and on /run, with the
        kept paths under them bound back at their own places. Each tmpfs is made on a folder
        of the sandbox's, the kept paths are bound into it, and it is then moved into place;
        a kept path under /tmp stays reachable while that tmpfs is being filled. (-n: mount
        records nothing in /run/mount, which is the host's until /run is moved in.)"""
        kept = self._kept()
        commands = []
        for place, mode in PRIVATE_PLACES:
            stage = self.root / f"private{place.replace('/', '-')}"
            stage.mkdir()
            commands.append(f"mount -n -t tmpfs -o mode={mode} tmpfs {quote(str(stage))}")
            inside = sorted(p for p in kept if p.is_relative_to(place))
            for path in inside:
                if any(path != other and path.is_relative_to(other) for other in inside):
                    continue   # reachable through the folder that holds it
                target = quote(str(stage / path.relative_to(place)))
                commands.append(f"mkdir -p {target}" if path.is_dir() else
                                f"mkdir -p \"$(dirname {target})\"; touch {target}")
                commands.append(f"mount -n --bind {quote(str(path))} {target}")
            commands.append(f"mount -n --move {quote(str(stage))} {place}")
        return commands

    # Each service is started by a function that returns its process once it is up, or raises
    # the error that _gave_up makes; it is tried once more before the test fails.

    def _twice(self, what, start):
        try:
            return start()
        except RuntimeError as first:
            try:
                return start()
            except RuntimeError as second:
                raise RuntimeError(f"{what} did not start, twice.\nFirst try: {first}\n"
                                   f"Second try: {second}") from None

    def _log_size(self, log):
        path = self.logs / f"{log}.err"
        return path.stat().st_size if path.exists() else 0

    def _gave_up(self, proc, what, log, since):
        """Stops a service that did not come up; the error names how it ended and carries
        what it wrote to its error output (from byte since of its log on)."""
        status = proc.poll()
        stop_process(proc)
        if proc in self._procs:
            self._procs.remove(proc)
        how = f"it exited with status {status}" if status is not None else "it gave no sign"
        return RuntimeError(f"{what} did not come up ({how}); its error output:\n"
                            + tail(self.logs / f"{log}.err", start=since))

    def _start_display(self):
        def start():
            since = self._log_size("xvfb")
            rfd, wfd = os.pipe()
            try:
                # -displayfd: Xvfb takes the first free display number and writes it.
                xvfb = self.spawn(
                    ["Xvfb", "-displayfd", str(wfd), "-screen", "0",
                     f"{SCREEN[0]}x{SCREEN[1]}x24", "-nolisten", "tcp", "-noreset"],
                    pass_fds=(wfd,), log="xvfb")
            finally:
                os.close(wfd)
            try:
                number = ready_line(rfd)
            finally:
                os.close(rfd)
            if not number:
                raise self._gave_up(xvfb, "Xvfb", "xvfb", since)
            return xvfb, number

        self._xvfb, number = self._twice("Xvfb", start)
        self.display = f":{number}"

    def _start_bus(self):
        tries = iter(range(1, 3))

        def start():
            # A fresh socket for each try.
            socket = self.root / f"bus-{next(tries)}"
            conf = socket.with_suffix(".conf")
            # No service directories: nothing is activated behind the tests' backs.
            conf.write_text(f"""<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
""")
            since = self._log_size("dbus")
            bus = self.spawn(["dbus-daemon", f"--config-file={conf}", "--nofork",
                              "--print-address=1"], stdout=subprocess.PIPE, log="dbus")
            address = ready_line(bus.stdout)
            if not address:
                raise self._gave_up(bus, "dbus-daemon", "dbus", since)
            return address

        self.bus_address = self._twice("the session bus", start)

    def _start_window_manager(self):
        def managing():
            return "window id #" in self.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout

        def start():
            since = self._log_size("openbox")
            # The first key the tests type through XTest switches the display's keyboard to the
            # XTest device, and the window manager, told that the keyboard's map changed, lets
            # go of its key bindings and takes them again while that key is still being typed:
            # a first Alt+F4 or Super+Up could reach the window instead. One key typed before the
            # window manager starts makes that switch while nobody listens (Xvfb runs with
            # -noreset, so it stays switched).
            self.run(["xdotool", "key", "shift"])
            wm = self.spawn(["openbox", "--config-file", str(HERE / "openbox.xml")],
                            log="openbox")
            # openbox sets this root property once it manages the screen.
            try:
                wait_until("the window manager", lambda: wm.poll() is not None or managing())
            except AssertionError:
                pass
            if wm.poll() is not None or not managing():
                raise self._gave_up(wm, "openbox", "openbox", since)
            return wm

        self._twice("the window manager", start)

    def start_notification_server(self):
        # notifications may name the capabilities the server reports instead of just True.
        caps = list(self.notifications) if isinstance(self.notifications, (list, tuple)) else []

        def start():
            since = self._log_size("notify")
            server = self.spawn(
                [PYTHON, str(HERE / "notify_recorder.py"), str(self.notify_log), *caps],
                stdout=subprocess.PIPE, log="notify")
            if ready_line(server.stdout) != "ready":
                raise self._gave_up(server, "the notification recorder (its bus name)",
                                    "notify", since)
            return server

        self.notify_server = self._twice("the notification recorder", start)
        return self.notify_server

    def start_settings_portal(self, color_scheme=0):
        """Starts the desktop's settings portal (harness/settings_portal.py) with this
        color-scheme: 0 no preference, 1 prefer dark, 2 prefer light."""
        self.portal_value = self.root / "color-scheme"
        self.portal_value.write_text(str(color_scheme))

        def start():
            since = self._log_size("portal")
            portal = self.spawn([PYTHON, str(HERE / "settings_portal.py"), str(self.portal_value)],
                                stdout=subprocess.PIPE, log="portal")
            if ready_line(portal.stdout) != "ready":
                raise self._gave_up(portal, "the settings portal (its bus name)", "portal", since)
            return portal

        self.portal = self._twice("the settings portal", start)
        return self.portal

    def set_color_scheme(self, color_scheme):
        """Switches the portal's color-scheme, which it announces as the desktop does."""
        self.portal_value.write_text(str(color_scheme))
        self.portal.send_signal(signal.SIGUSR1)

    def _install_url_recorder(self):
        apps = self.root / "data" / "applications"
        apps.mkdir(parents=True)
        schemes = ("http", "https", "mailto", "tel")
        (apps / "velmora-test-opener.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=Test opener\nNoDisplay=true\n"
            f"Exec={PYTHON} {HERE / 'url_recorder.py'} {self.opened_log} %u\n"
            "MimeType=" + "".join(f"x-scheme-handler/{s};" for s in schemes) + "\n")
        (self.root / "config" / "mimeapps.list").write_text(
            "[Default Applications]\n"
            + "".join(f"x-scheme-handler/{s}=velmora-test-opener.desktop\n" for s in schemes))

    # -- running things inside --------------------------------------------------------------

    def env(self, **extra):
        env = {
            "PATH": "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin",
            "LANG": "C.UTF-8",
            "HOME": str(self.root / "home"),
            "XDG_DATA_HOME": str(self.root / "data"),
            "XDG_CONFIG_HOME": str(self.root / "config"),
            "XDG_CACHE_HOME": str(self.root / "cache"),
            "XDG_RUNTIME_DIR": str(self.root / "runtime"),
            "GDK_BACKEND": "x11",
        }
        if not self.accessibility:
            env["NO_AT_BRIDGE"] = "1"
        if self.display:
            env["DISPLAY"] = self.display
        env.update(self.host_display)
        if "WAYLAND_DISPLAY" in self.host_display:
            env["GDK_BACKEND"] = "wayland"
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        env.update(extra)
        return env

    def _inside(self, argv, cwd=None):
        if not self.holder:
            return list(argv)
        # Entering the mount namespace moves to its root; --wd names the folder to be in.
        wd = [f"--wd={cwd}"] if cwd else []
        return ["nsenter", f"--target={self.holder.pid}", "--mount", "--net", *wd, "--", *argv]

    def spawn(self, argv, log=None, env=None, stdout=None, group=False, cwd=None, **kw):
        """Starts a long-running process in the namespace; it is stopped at close(). With a
        log name its output goes to logs/<name>.out and .err."""
        files = [open(self.logs / f"{log}.{ext}", "ab") for ext in ("out", "err")] if log \
            else [None, None]
        try:
            proc = subprocess.Popen(
                self._inside(argv, cwd), env=env or self.env(), stdin=subprocess.DEVNULL,
                stdout=stdout or files[0] or subprocess.DEVNULL,
                stderr=files[1] or subprocess.DEVNULL,
                text=(stdout == subprocess.PIPE) or None, start_new_session=group,
                preexec_fn=_die_with_parent, **kw)
        finally:
            for f in files:
                if f:
                    f.close()
        self._procs.append(proc)
        return proc

    def run(self, argv, check=True, timeout=30, env=None):
        """Runs a short command in the namespace and returns its completed process."""
        return subprocess.run(self._inside(argv), env=env or self.env(), stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, check=check, timeout=timeout)

    def set_online(self, online):
        """Adds or removes the default route, which the web view reads as online or offline."""
        self.run(["ip", "route", "replace" if online else "del", "default", "dev", "lo"])

    # -- the test store ---------------------------------------------------------------------

    def start_store(self):
        if self.store and self.store.poll() is None:
            return self.store
        (self.root / "state").mkdir(exist_ok=True)

        def start():
            since = self._log_size("store")
            store = self.spawn(
                [PYTHON, str(HERE / "store.py"), "--cert", str(self.server_cert),
                 "--key", str(self.server_key), "--log", str(self.store_log),
                 "--pages", str(self.pages), "--state", str(self.root / "state")],
                stdout=subprocess.PIPE, log="store")
            if ready_line(store.stdout) != "ready":
                raise self._gave_up(store, "the test store", "store", since)
            return store

        store = self._twice("the test store", start)
        self.store = store
        return store

    def stop_store(self):
        stop_process(self.store)
        self.store = None

    def start_silent_store(self):
        """Takes the store's address (with the store stopped) with a listener that accepts and
        never answers (harness/silent_host.py); silent_connections() counts what it holds."""
        def start():
            since = self._log_size("silent")
            proc = self.spawn([PYTHON, str(HERE / "silent_host.py"), str(self.logs / "silent.log")],
                              stdout=subprocess.PIPE, log="silent")
            if ready_line(proc.stdout) != "ready":
                raise self._gave_up(proc, "the silent listener", "silent", since)
            return proc

        return self._twice("the silent listener", start)

    def silent_connections(self):
        path = self.logs / "silent.log"
        return len(path.read_text().splitlines()) if path.exists() else 0

    def store_state(self, name, value):
        """Sets an answer of the store's desktop API: products.json or notices.json."""
        (self.root / "state").mkdir(exist_ok=True)
        (self.root / "state" / name).write_text(json.dumps(value))

    def page(self, host, path, text):
        """Puts a page on the test store, served at https://<host><path>; a path without a
        suffix is an HTML page."""
        target = self.pages / host / path.lstrip("/")
        if not target.suffix:
            target = target.with_name(target.name + ".html")
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(text, encoding="utf-8")
        return f"https://{host}{path}"

    def requests(self, **match):
        """The store's recorded requests, oldest first; keyword arguments filter by field."""
        return [r for r in read_jsonl(self.store_log)
                if all(r.get(k) == v for k, v in match.items())]

    def probes(self, **match):
        """What pages reported through /__probe, as dicts of their query parameters, in the
        order the store got them, except that each document's own reports are in the order
        it made them (by their doc and seq parameters; see t.js)."""
        reports = [r["params"] for r in self.requests(path="/__probe")]
        by_doc = {}
        for i, report in enumerate(reports):
            if "doc" in report and report.get("seq", "").isdigit():
                by_doc.setdefault(report["doc"], []).append(i)
        for places in by_doc.values():
            ordered = sorted((reports[i] for i in places), key=lambda r: int(r["seq"]))
            for i, report in zip(places, ordered):
                reports[i] = report
        return [r for r in reports if all(r.get(k) == v for k, v in match.items())]

    def documents_reported(self, **match):
        """The documents (their doc parameters) that have made a matching report so far."""
        return {r.get("doc") for r in self.probes(**match)}

    def wait_probe(self, what, timeout=TIMEOUT, not_of=(), **match):
        """The latest matching report once there is one; not_of names documents whose
        reports do not count (those of a program that ran before)."""
        return wait_until(what, lambda: [r for r in self.probes(**match)
                                         if r.get("doc") not in not_of], timeout)[-1]

    # -- recorders ---------------------------------------------------------------------------

    def notifications_seen(self):
        return [n for n in read_jsonl(self.notify_log) if "invoked" not in n]

    def click_notification(self):
        """Clicks the latest notification that has a default action (the recorder invokes
        it); returns once the recorder has sent the action."""
        clicks = len([n for n in read_jsonl(self.notify_log) if "invoked" in n])
        self.notify_server.send_signal(signal.SIGUSR1)
        wait_until("the recorder to send the click", lambda: len(
            [n for n in read_jsonl(self.notify_log) if "invoked" in n]) > clicks)

    def urls_opened(self):
        return [entry["url"] for entry in read_jsonl(self.opened_log)]

    def screenshot(self, path):
        self.run(["import", "-window", "root", str(path)])
        return Path(path)

    # -- teardown ----------------------------------------------------------------------------

    def close(self):
        for proc in reversed(self._procs):
            stop_process(proc)
        self._procs.clear()
        if not self.root:
            return
        if os.environ.get("VELMORA_KEEP_TEST_DIRS") == "1":
            print(f"kept the test's folder {self.root}", file=sys.stderr, flush=True)
        else:
            shutil.rmtree(self.root, ignore_errors=True)
