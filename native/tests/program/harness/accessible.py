"""Reading the program's widgets as assistive technologies do (AT-SPI): the texts of labels and
fields, which buttons show, and where each is on the screen, so that a test can check what a
bar says and click its buttons for real. The accessibility bus is started for the one test that
asks for it; the other tests run the program without the bridge."""

import json

from .sandbox import PYTHON, TIMEOUT, wait_until

# Prints, as JSON, every accessible of the process argv[1] (its windows and their widgets):
# role, name, text (for text and labels), whether it shows and its box on the screen. With
# argv[2] == "web" it also walks into the web view's document (far slower).
_DUMP = """import json, sys, gi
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


def start_accessibility(sb):
    """Starts the accessibility bus on the sandbox's session bus; programs started afterwards
    expose their widgets on it."""
    sb.accessibility = True
    sb.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], log="atspi",
             group=True)
    wait_until("the accessibility bus", lambda: "true" in sb.run(
        ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
         "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
         "org.a11y.Bus"], check=False).stdout)


def accessibles(sb, pid, web=False):
    """Every accessible of the process, as dicts of role, name, text, showing and box."""
    out = sb.run([PYTHON, "-c", _DUMP, str(pid), "web" if web else "widgets"], check=False,
                 timeout=60).stdout
    try:
        return json.loads(out)
    except ValueError:
        return []   # the program is still setting up its accessibles


def showing(sb, pid, web=False, **match):
    """The accessibles that show on the screen and match every given field (role, name,
    text)."""
    return [a for a in accessibles(sb, pid, web)
            if a["showing"] and all(a.get(k) == v for k, v in match.items())]


def wait_showing(sb, pid, what, timeout=TIMEOUT, web=False, **match):
    """The first matching accessible once one shows."""
    return wait_until(what, lambda: showing(sb, pid, web, **match), timeout, interval=0.5)[0]


def click(sb, wid, accessible):
    """A real click in the middle of the accessible's box."""
    x, y, w, h = accessible["box"]
    sb.x.activate(wid)
    sb.run(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2), "click", "1"])
