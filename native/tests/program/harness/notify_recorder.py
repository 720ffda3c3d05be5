"""A freedesktop notification server for tests: owns org.freedesktop.Notifications on the
session bus and appends one JSON line per Notify call to the file given as its first argument.
Further arguments are the capabilities it reports (default: "body" alone, no markup).
Prints "ready" once the name is owned. On SIGUSR1 it invokes the default action of the latest
notification that has one, as a click on it would, and writes {"invoked": id} to the log."""

import json
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

XML = """<node><interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
    <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
    <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
    <arg type="u" direction="out"/>
  </method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="GetServerInformation">
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/>
  </method>
  <method name="CloseNotification"><arg type="u" direction="in"/></method>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
</interface></node>"""

log_path = sys.argv[1]
capabilities = sys.argv[2:] or ["body"]
next_id = 0
clickable = []   # ids of notifications with a default action, oldest first
bus = None


def record(entry):
    with open(log_path, "a", encoding="utf-8") as f:
        f.write(json.dumps(entry, ensure_ascii=False) + "\n")


def click():
    if clickable and bus:
        nid = clickable[-1]
        bus.emit_signal(None, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                        "ActionInvoked", GLib.Variant("(us)", (nid, "default")))
        record({"invoked": nid})
    return GLib.SOURCE_CONTINUE


def on_call(conn, sender, path, iface, method, params, invocation):
    global next_id
    if method == "Notify":
        app, replaces, icon, summary, body, actions, hints, timeout = params.unpack()
        next_id += 1
        entry = {"id": next_id, "app": app, "replaces": replaces, "icon": icon,
                 "summary": summary, "body": body, "actions": actions,
                 "hints": sorted(hints), "desktop_entry": hints.get("desktop-entry"),
                 "timeout": timeout}
        if "default" in actions[::2]:
            clickable.append(next_id)
        record(entry)
        invocation.return_value(GLib.Variant("(u)", (next_id,)))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (capabilities,)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("recorder", "velmora-tests", "1", "1.2")))
    else:
        invocation.return_value(None)


def on_bus(conn, name):
    global bus
    bus = conn
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    conn.register_object("/org/freedesktop/Notifications", node.interfaces[0], on_call)


def on_name(conn, name):
    print("ready", flush=True)


def on_lost(conn, name):
    sys.exit(1)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications",
                 Gio.BusNameOwnerFlags.NONE, on_bus, on_name, on_lost)
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, click)
GLib.MainLoop().run()
