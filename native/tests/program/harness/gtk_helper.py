"""Small GTK programs the harness runs inside the sandbox, on its display.

  gtk_helper.py clear-clipboard       empties the clipboard (with no owner left once this ends,
                                      it holds nothing)
  gtk_helper.py read-clipboard        prints the clipboard's text as JSON (null when none)
  gtk_helper.py message TITLE TEXT    shows an information box as the toolkit draws one, with
                                      the information icon and one OK button; prints "ready"
"""

import json
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def message(title, text):
    dialog = Gtk.MessageDialog(message_type=Gtk.MessageType.INFO, buttons=Gtk.ButtonsType.OK,
                               text=text)
    icon = Gtk.Image.new_from_icon_name("dialog-information", Gtk.IconSize.DIALOG)
    dialog.set_image(icon)
    icon.show()
    dialog.set_title(title)
    dialog.connect("response", lambda *_: Gtk.main_quit())
    dialog.show()
    print("ready", flush=True)
    Gtk.main()


def main():
    what, *args = sys.argv[1:]
    clipboard = Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD)
    if what == "clear-clipboard":
        clipboard.set_text("", -1)
    elif what == "read-clipboard":
        sys.stdout.write(json.dumps(clipboard.wait_for_text()))
    elif what == "message":
        message(*args)
    else:
        sys.exit(f"gtk_helper: no such program {what!r}")


if __name__ == "__main__":
    main()
