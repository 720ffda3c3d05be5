"""A file manager for tests: owns org.freedesktop.FileManager1 on the session bus and appends
the items of each ShowItems call, as a JSON line, to the file given as its first argument.
Prints "ready" once the name is owned."""

import json
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

XML = """<node><interface name="org.freedesktop.FileManager1">
  <method name="ShowItems">
    <arg type="as" direction="in"/><arg type="s" direction="in"/>
  </method>
  <method name="ShowFolders">
    <arg type="as" direction="in"/><arg type="s" direction="in"/>
  </method>
</interface></node>"""


def on_call(conn, sender, path, iface, method, params, invocation):
    uris, _startup = params.unpack()
    with open(sys.argv[1], "a", encoding="utf-8") as f:
        f.write(json.dumps({"method": method, "uris": uris}, ensure_ascii=False) + "\n")
    invocation.return_value(None)


def on_bus(conn, name):
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    conn.register_object("/org/freedesktop/FileManager1", node.interfaces[0], on_call)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1",
                 Gio.BusNameOwnerFlags.NONE, on_bus, lambda conn, name: print("ready", flush=True),
                 lambda conn, name: sys.exit(1))
GLib.MainLoop().run()
