"""Reading the program's widgets as a screen reader does: an accessibility bus of the sandbox's
own (a dbus-daemon and the AT-SPI registry, started and stopped by their process ids) and the
tree of the program's accessible objects, read through AT-SPI. A test that uses it sets
`accessibility = True` on its ProgramTest class and starts the program with the environment
that start_bus returns. `tree` gives the widgets as a tree (one reader, harness/atspi_reader.py,
run inside the sandbox); `accessibles` the same as one list with each one's place on the screen
(and, when asked, the page's too), for a test that clicks them."""

import json
import subprocess

from .sandbox import HERE, PYTHON, TIMEOUT, ready_line, wait_until

REGISTRY = "org.a11y.atspi.Registry"
BUS_CONFIG = "/usr/share/defaults/at-spi2/accessibility.conf"   # at-spi2-core's


def start_bus(sb):
    """Starts an accessibility bus and its registry in the sandbox; returns the environment
    that points a program and the readers at it."""
    # AT-SPI's own bus configuration, on a socket of the sandbox's. Its one activatable service
    # is the registry, which runs before anything asks for it.
    bus = sb.spawn(["dbus-daemon", f"--config-file={BUS_CONFIG}",
                    f"--address=unix:path={sb.root / 'a11y-bus'}", "--nofork",
                    "--print-address=1"], stdout=subprocess.PIPE, log="a11y-bus")
    address = ready_line(bus.stdout)
    if not address:
        raise RuntimeError("the accessibility bus did not come up")
    env = {"AT_SPI_BUS_ADDRESS": address}
    sb.spawn(["/usr/libexec/at-spi2-registryd"], env=sb.env(**env), log="a11y-registry")

    def registered():
        r = sb.run(["dbus-send", f"--bus={address}", "--print-reply",
                    "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                    "org.freedesktop.DBus.NameHasOwner", f"string:{REGISTRY}"], check=False)
        return "boolean true" in r.stdout

    wait_until("the accessibility registry on its bus", registered)
    return env


def tree(sb, env, pid, web=False):
    """The accessible tree of the program with this process id (harness/atspi_reader.py), or
    None while it cannot be read: the program has not registered yet."""
    r = sb.run([PYTHON, str(HERE / "atspi_reader.py"), str(pid), *(["--web"] if web else [])],
               env=sb.env(**env), timeout=TIMEOUT, check=False)
    try:
        return json.loads(r.stdout) if r.returncode == 0 else None
    except ValueError:
        return None


def find(node, match):
    """The accessible objects in the tree, depth first, for which match(object) holds."""
    if node is None:
        return []
    found = [node] if match(node) else []
    for child in node["children"]:
        found += find(child, match)
    return found


def accessibles(sb, env, pid, web=False):
    """Every accessible of the process in one list, the tree's nodes without their children,
    each with `showing` (whether it shows on the screen); with web=True the page's too."""
    return [{k: v for k, v in n.items() if k != "children"} | {"showing": "showing" in n["states"]}
            for n in find(tree(sb, env, pid, web), lambda n: True)]


def showing(sb, env, pid, web=False, **match):
    """The accessibles that show on the screen and match every given field (role, name,
    text)."""
    return [a for a in accessibles(sb, env, pid, web)
            if a["showing"] and all(a.get(k) == v for k, v in match.items())]


def wait_showing(sb, env, pid, what, web=False, **match):
    """The first matching accessible once one shows."""
    return wait_until(what, lambda: showing(sb, env, pid, web, **match), interval=0.5)[0]


def click(sb, wid, accessible):
    """A real click in the middle of the accessible's box."""
    x, y, w, h = accessible["box"]
    sb.x.activate(wid)
    sb.x.click(None, x + w // 2, y + h // 2)


class WidgetsSeen:
    """For a ProgramTest whose self.a11y is the environment start_bus returned: what the
    program p shows, and real clicks on it."""

    def seen(self, p, web=False, **match):
        return showing(self.sb, self.a11y, p.pid, web, **match)

    def wait_seen(self, p, what, web=False, **match):
        return wait_showing(self.sb, self.a11y, p.pid, what, web, **match)

    def click_seen(self, p, wid, what, web=False, **match):
        click(self.sb, wid, self.wait_seen(p, what, web, **match))
