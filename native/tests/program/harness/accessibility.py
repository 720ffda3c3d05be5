"""Reading the program's widgets as a screen reader does: an accessibility bus of the sandbox's
own (a dbus-daemon and the AT-SPI registry, started and stopped by their process ids) and the
tree of the program's accessible objects, read through AT-SPI. A test that uses it sets
`accessibility = True` on its ProgramTest class and starts the program with the environment
that start_bus returns."""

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
