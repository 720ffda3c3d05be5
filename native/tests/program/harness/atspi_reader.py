"""Prints, as JSON, what a screen reader reads of one process through AT-SPI (on the bus that
AT_SPI_BUS_ADDRESS names): its application object and everything below it, each with its
role, name, states, text (where it has text), box on the screen (x, y, width, height, where it
has one) and children. The document inside the web view is left out unless --web is given:
walking it asks the web process, which is far slower. An object that goes away while it is
read is left out; null is printed while the process has no application on the bus.

Run: atspi_reader.py PID [--web]
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

DEEPEST = 60


def node(accessible, depth, web):
    try:
        role = accessible.get_role_name()
        interfaces = accessible.get_interfaces()
        entry = {"role": role, "name": accessible.get_name() or "",
                 "states": [Atspi.StateType(s).value_nick
                            for s in accessible.get_state_set().get_states()],
                 "text": Atspi.Text.get_text(accessible, 0, -1) if "Text" in interfaces else None}
        if "Component" in interfaces:
            box = Atspi.Component.get_extents(accessible, Atspi.CoordType.SCREEN)
            entry["box"] = [box.x, box.y, box.width, box.height]
        leaf = depth >= DEEPEST or (role == "document web" and not web)
        children = [] if leaf else [accessible.get_child_at_index(i)
                                    for i in range(accessible.get_child_count())]
    except Exception:  # noqa: BLE001  (an object gone while it was read)
        return None
    entry["children"] = [n for n in (node(c, depth + 1, web) for c in children if c) if n]
    return entry


def main():
    pid, web = int(sys.argv[1]), "--web" in sys.argv[2:]
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                print(json.dumps(node(app, 0, web)))
                return
        except Exception:  # noqa: BLE001  (an application gone while it was read)
            continue
    print("null")


if __name__ == "__main__":
    main()
