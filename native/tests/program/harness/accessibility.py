"""Reading the program's widgets as a screen reader does: an accessibility bus of the sandbox's
own (a dbus-daemon and the AT-SPI registry, started and stopped by their process ids) and the
tree of the program's accessible objects, read through AT-SPI. A test that uses it sets
`accessibility = True` on its ProgramTest class and starts the program with the environment
that start_bus returns. `tree` gives the widgets as a tree; `accessibles` as one list with
each one's place on the screen (and, when asked, the page's too), for a test that clicks them."""

import json
import subprocess

from .sandbox import PYTHON, TIMEOUT, ready_line, wait_until

REGISTRY = "org.a11y.atspi.Registry"
BUS_CONFIG = "/usr/share/defaults/at-spi2/accessibility.conf"   # at-spi2-core's

# Prints the program's accessible tree as JSON: each object's role, name, states, text and
# children. argv[1] is the program's process id. The page inside the web view is left out: it
# is read through the page's own reports, and walking it would ask the web process.
_TREE = """import json, sys, gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

def node(a):
    text = Atspi.Text.get_text(a, 0, -1) if "Text" in a.get_interfaces() else None
    children = [] if a.get_role() == Atspi.Role.DOCUMENT_WEB else [
        node(a.get_child_at_index(i)) for i in range(a.get_child_count())]
    return {"role": a.get_role_name(), "name": a.get_name(),
            "states": [Atspi.StateType(s).value_nick for s in a.get_state_set().get_states()],
            "text": text,
            "children": children}

desktop = Atspi.get_desktop(0)
apps = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
apps = [a for a in apps if a and a.get_process_id() == int(sys.argv[1])]
sys.stdout.write(json.dumps(node(apps[0]) if apps else None))
"""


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


def tree(sb, env, pid):
    """The accessible tree of the program with this process id, or None while it cannot be
    read: the program has not registered yet, or an object went away during the walk."""
    r = sb.run([PYTHON, "-c", _TREE, str(pid)], env=sb.env(**env), timeout=TIMEOUT, check=False)
    return json.loads(r.stdout) if r.returncode == 0 and r.stdout else None


def find(node, match):
    """The accessible objects in the tree, depth first, for which match(object) holds."""
    if node is None:
        return []
    found = [node] if match(node) else []
    for child in node["children"]:
        found += find(child, match)
    return found


# Prints, as JSON, every accessible of the process argv[1] (its windows and their widgets):
# role, name, text (for text and labels), whether it shows and its box on the screen. With
# argv[2] == "web" it also walks into the web view's document (far slower).
_FLAT = """import json, sys, gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
pid, web = int(sys.argv[1]), sys.argv[2] == "web"
found = []

def walk(node, depth):
    try:
        role = node.get_role_name()
        states = node.get_state_set()
        interfaces = node.get_interfaces()
        entry = {"role": role, "name": node.get_name() or "",
                 "showing": states.contains(Atspi.StateType.SHOWING)}
        if "Text" in interfaces:
            entry["text"] = Atspi.Text.get_text(node, 0, Atspi.Text.get_character_count(node))
        if "Component" in interfaces:
            box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
            entry["box"] = [box.x, box.y, box.width, box.height]
    except Exception:
        return   # gone while it was read
    found.append(entry)
    if depth > 60 or (role == "document web" and not web):
        return
    try:
        children = [node.get_child_at_index(i) for i in range(node.get_child_count())]
    except Exception:
        return
    for child in children:
        if child is not None:
            walk(child, depth + 1)

desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    try:
        if app is not None and app.get_process_id() == pid:
            walk(app, 0)
    except Exception:
        pass
print(json.dumps(found))
"""


def accessibles(sb, env, pid, web=False):
    """Every accessible of the process in one list, as dicts of role, name, text, showing and
    box (x, y, width, height on the screen); with web=True the page's too."""
    r = sb.run([PYTHON, "-c", _FLAT, str(pid), "web" if web else "widgets"], check=False,
               env=sb.env(**env), timeout=TIMEOUT)
    try:
        return json.loads(r.stdout)
    except ValueError:
        return []   # the program is still setting up its accessibles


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
    sb.run(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1"])


class WidgetsSeen:
    """For a ProgramTest whose self.a11y is the environment start_bus returned: what the
    program p shows, and real clicks on it."""

    def seen(self, p, web=False, **match):
        return showing(self.sb, self.a11y, p.pid, web, **match)

    def wait_seen(self, p, what, web=False, **match):
        return wait_showing(self.sb, self.a11y, p.pid, what, web, **match)

    def click_seen(self, p, wid, what, web=False, **match):
        click(self.sb, wid, self.wait_seen(p, what, web, **match))
