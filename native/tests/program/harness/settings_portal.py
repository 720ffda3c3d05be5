"""The desktop's settings portal for tests: owns org.freedesktop.portal.Desktop on the session
bus and answers org.freedesktop.portal.Settings for org.freedesktop.appearance color-scheme
with the number in the file given as its first argument (0 no preference, 1 prefer dark, 2
prefer light). On SIGUSR1 it reads the file again and, when the value changed, emits
SettingChanged, as the desktop does when the user switches its style. Prints "ready" once the
name is owned."""

import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

XML = """<node><interface name="org.freedesktop.portal.Settings">
  <method name="Read">
    <arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/>
  </method>
  <method name="ReadOne">
    <arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/>
  </method>
  <method name="ReadAll">
    <arg type="as" direction="in"/><arg type="a{sa{sv}}" direction="out"/>
  </method>
  <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  <property name="version" type="u" access="read"/>
</interface></node>"""
PATH = "/org/freedesktop/portal/desktop"
IFACE = "org.freedesktop.portal.Settings"

value_file = sys.argv[1]
bus = None


def scheme():
    with open(value_file, encoding="utf-8") as f:
        return int(f.read().strip() or 0)


current = scheme()


def on_call(conn, sender, path, iface, method, params, invocation):
    if method in ("Read", "ReadOne"):
        group, key = params.unpack()
        if (group, key) != ("org.freedesktop.appearance", "color-scheme"):
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound",
                                         "Requested setting not found")
            return
        value = GLib.Variant("u", current)
        # Read, the older method, wraps the value once more.
        inner = GLib.Variant("v", value) if method == "Read" else value
        invocation.return_value(GLib.Variant("(v)", (inner,)))
    elif method == "ReadAll":
        invocation.return_value(GLib.Variant("(a{sa{sv}})", (
            {"org.freedesktop.appearance": {"color-scheme": GLib.Variant("u", current)}},)))


def on_get(conn, sender, path, iface, name):
    return GLib.Variant("u", 2)


def changed():
    global current
    value = scheme()
    if value != current and bus:
        current = value
        bus.emit_signal(None, PATH, IFACE, "SettingChanged", GLib.Variant(
            "(ssv)", ("org.freedesktop.appearance", "color-scheme", GLib.Variant("u", value))))
    return GLib.SOURCE_CONTINUE


def on_bus(conn, name):
    global bus
    bus = conn
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    conn.register_object(PATH, node.interfaces[0], on_call, on_get, None)


Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.portal.Desktop",
                 Gio.BusNameOwnerFlags.NONE, on_bus, lambda c, n: print("ready", flush=True),
                 lambda c, n: sys.exit(1))
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, changed)
GLib.MainLoop().run()
