"""A private world for one program test: network and mount namespace, display, session bus,
recorders, fresh per-user directories. Everything started here is stopped by its process id."""

import ctypes
import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from . import certs

HERE = Path(__file__).resolve().parent
PYTHON = "/usr/bin/python3"   # Debian's, which has python3-gi
HOSTS = ("store.test", "sub.store.test", "other.test")
SCREEN = (1920, 1080)


def _die_with_parent():
    """Runs in a child before exec: the kernel sends it SIGTERM should the test process die
    without cleaning up (a killed test run), so nothing is left behind."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def wait_until(what, check, timeout=20.0, interval=0.1):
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
                 namespace=True):
        """host_display: environment variables of a display to use instead of a virtual one
        (DISPLAY and XAUTHORITY, or WAYLAND_DISPLAY as an absolute path), for a person
        watching. namespace=False: no private network (and no test store), for a plain run."""
        self.namespace = namespace
        self.window_manager = window_manager and not host_display
        self.notifications = notifications
        self.host_display = host_display or {}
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
        self.root = Path(tempfile.mkdtemp(prefix="velmora-prog-"))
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
        system's CA bundle also holds the test CA; both files are bind mounts that vanish
        with the namespace."""
        ca = certs.test_ca()
        self.server_cert = ca.server_cert
        self.server_key = ca.server_key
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
            f"mount --bind {self.root}/hosts /etc/hosts",
            f"mount --bind {self.root}/bundle.crt /etc/ssl/certs/ca-certificates.crt",
            "echo ready",
            "exec sleep infinity",
        ])
        self.holder = subprocess.Popen(
            ["unshare", "--mount", "--net", "--propagation", "private", "sh", "-c", setup],
            stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, start_new_session=True, text=True,
            preexec_fn=_die_with_parent)
        if self.holder.stdout.readline().strip() != "ready":
            raise RuntimeError("the private namespace could not be set up")
        self._procs.append(self.holder)

    def _start_display(self):
        rfd, wfd = os.pipe()
        xvfb = self.spawn(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(wfd,), log="xvfb")
        os.close(wfd)
        with os.fdopen(rfd) as r:
            number = r.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"
        self._xvfb = xvfb

    def _start_bus(self):
        conf = self.root / "bus.conf"
        socket = self.root / "bus"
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
        bus = self.spawn(["dbus-daemon", f"--config-file={conf}", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE, log="dbus")
        self.bus_address = bus.stdout.readline().strip()
        if not self.bus_address:
            raise RuntimeError("dbus-daemon did not start")

    def _start_window_manager(self):
        self.spawn(["openbox", "--config-file", str(HERE / "openbox.xml")], log="openbox")
        # openbox sets this root property once it manages the screen.
        wait_until("the window manager", lambda: "window id #" in self.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False).stdout)

    def start_notification_server(self):
        # notifications may name the capabilities the server reports instead of just True.
        caps = list(self.notifications) if isinstance(self.notifications, (list, tuple)) else []
        server = self.spawn([PYTHON, str(HERE / "notify_recorder.py"), str(self.notify_log), *caps],
                            stdout=subprocess.PIPE, log="notify")
        if server.stdout.readline().strip() != "ready":
            raise RuntimeError("the notification recorder did not get its bus name")
        self.notify_server = server
        return server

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
            "NO_AT_BRIDGE": "1",
            "GDK_BACKEND": "x11",
        }
        if self.display:
            env["DISPLAY"] = self.display
        env.update(self.host_display)
        if "WAYLAND_DISPLAY" in self.host_display:
            env["GDK_BACKEND"] = "wayland"
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        env.update(extra)
        return env

    def _inside(self, argv):
        if not self.holder:
            return list(argv)
        return ["nsenter", f"--target={self.holder.pid}", "--mount", "--net", "--", *argv]

    def spawn(self, argv, log=None, env=None, stdout=None, group=False, **kw):
        """Starts a long-running process in the namespace; it is stopped at close(). With a
        log name its output goes to logs/<name>.out and .err."""
        files = [open(self.logs / f"{log}.{ext}", "ab") for ext in ("out", "err")] if log \
            else [None, None]
        try:
            proc = subprocess.Popen(
                self._inside(argv), env=env or self.env(), stdin=subprocess.DEVNULL,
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
        store = self.spawn(
            [PYTHON, str(HERE / "store.py"), "--cert", str(self.server_cert),
             "--key", str(self.server_key), "--log", str(self.store_log),
             "--pages", str(self.pages), "--state", str(self.root / "state")],
            stdout=subprocess.PIPE, log="store")
        if store.stdout.readline().strip() != "ready":
            raise RuntimeError("the test store did not start (see store.err)")
        self.store = store
        return store

    def stop_store(self):
        stop_process(self.store)
        self.store = None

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
        """What pages reported through /__probe, as dicts of their query parameters."""
        return [r["params"] for r in self.requests(path="/__probe")
                if all(r["params"].get(k) == v for k, v in match.items())]

    def wait_probe(self, what, timeout=20.0, **match):
        return wait_until(what, lambda: self.probes(**match), timeout)[-1]

    # -- recorders ---------------------------------------------------------------------------

    def notifications_seen(self):
        return read_jsonl(self.notify_log)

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
        if self.root and os.environ.get("VELMORA_KEEP_TEST_DIRS") != "1":
            shutil.rmtree(self.root, ignore_errors=True)
