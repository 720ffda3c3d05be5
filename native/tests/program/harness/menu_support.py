"""Seeing what the program shows without accessibility interfaces: the text of the page as a
user's Select All and Copy would take it, pictures of the open menus, a message dialog drawn
by the same toolkit for comparison, and a store host that never answers; and what the menu
tests share: the developer profile, a page that reports the scanner pill, seeded data files."""

import json
from pathlib import Path

from .program import DATA_DIR_NAME
from .sandbox import PYTHON, TIMEOUT, ready_line, wait_until

ROOT = Path(__file__).resolve().parents[4]
DEVELOPER = json.loads((ROOT / "packages/ui/brand/developer.json").read_text(encoding="utf-8"))

# A store page that reports whether the bridge's scanner pill is on it.
PILL_PAGE = """<!doctype html><meta charset="utf-8"><title>pill</title>
<script src="/__t.js"></script>
<body><h1>Workspace</h1>
<script>
let last = null;
const look = () => {
  const on = [...document.querySelectorAll('[role=status]')]
    .some((e) => e.textContent.startsWith('Scanner mode'));
  if (on !== last) { last = on; report('pill', { on: String(on) }); }
};
new MutationObserver(look).observe(document.body, { childList: true });
addEventListener('load', look);
</script></body>"""

# Small GTK programs run inside the sandbox, on its display.
_GTK = """import sys, gi
gi.require_version("Gtk", "3.0"); gi.require_version("Gdk", "3.0")
from gi.repository import Gtk, Gdk
"""
# With no owner left (this program ends), the clipboard holds nothing.
_CLEAR_CLIPBOARD = _GTK + 'Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).set_text("", -1)\n'
_READ_CLIPBOARD = _GTK + """import json
sys.stdout.write(json.dumps(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text()))
"""
# An information box as the toolkit draws one: argv[1] is the title, argv[2] the text.
_MESSAGE_DIALOG = _GTK + """d = Gtk.MessageDialog(message_type=Gtk.MessageType.INFO,
                      buttons=Gtk.ButtonsType.OK, text=sys.argv[2])
icon = Gtk.Image.new_from_icon_name("dialog-information", Gtk.IconSize.DIALOG)
d.set_image(icon); icon.show()
d.set_title(sys.argv[1])
d.connect("response", lambda *a: Gtk.main_quit())
d.show()
print("ready", flush=True)
Gtk.main()
"""
# Accepts connections on 127.0.0.1:443 and never says a word; writes a line to the file
# argv[1] for each connection it holds.
_SILENT_HOST = """import socket, sys, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 443)); s.listen(16)
print("ready", flush=True)
held = []
while True:
    held.append(s.accept()[0])
    with open(sys.argv[1], "a") as log:
        log.write("accepted\\n")
"""

POPUP = "_NET_WM_WINDOW_TYPE_POPUP_MENU"


def clipboard_text(sb):
    """The clipboard's text, or None when it holds none."""
    return json.loads(sb.run([PYTHON, "-c", _READ_CLIPBOARD]).stdout or "null")


def page_text(sb, wid, until=lambda text: True, what="the page's text",
              timeout=TIMEOUT):
    """The text of the page in the window, as Edit, Select All and Copy put it on the
    clipboard, once until(text) holds. A click on the page's blank right edge first takes the
    focus out of any field, so that Select All takes the whole page."""
    width, height = sb.x.size(wid)
    last = [None]

    def copied():
        sb.run([PYTHON, "-c", _CLEAR_CLIPBOARD])
        sb.x.activate(wid)
        # Without --sync, which would wait for a move when the pointer is there already.
        sb.run(["xdotool", "mousemove", "--window", str(wid), str(width - 20), str(height - 20),
                "click", "1"])
        sb.x.key(wid, "ctrl+a", "ctrl+c")
        try:
            text = wait_until("the copied text", lambda: clipboard_text(sb), timeout=3)
        except AssertionError:
            return None   # nothing to copy yet, a page still loading: try again
        last[0] = text
        return text if until(text) else None

    try:
        return wait_until(what, copied, timeout=timeout, interval=0.5)
    except AssertionError as e:
        raise AssertionError(f"{e}; the page last read {last[0]!r}") from None


def catalog_rows(text):
    """The rows of the saved catalog's table in a copied page, one text per row, its cells
    joined by tabs; the header row left out."""
    return [line.strip() for line in text.splitlines()
            if "\t" in line and not line.startswith("SKU")]


def seed_data_file(sb, name, text):
    """Puts a file in the program's data directory before the program starts."""
    data = sb.root / "data" / DATA_DIR_NAME
    data.mkdir(parents=True, exist_ok=True)
    (data / name).write_text(text, encoding="utf-8")


def popups(sb, pid):
    return [w for w in sb.x.windows(pid)
            if POPUP in sb.x.props(w).get("_NET_WM_WINDOW_TYPE(ATOM)", "")]


def open_menu(sb, wid, pid, *moves, keys=()):
    """Opens the menu bar with F10 (the first menu), moves along it with the given keys and
    types keys in the menu reached. Each move is typed once the menu before it is open, and
    the keys once the last one is: a key that comes while a menu is still opening can go
    astray on a loaded machine. Returns the open menu's window once it is drawn."""
    sb.x.key(wid, "F10")
    menu = wait_until("the menu to open", lambda: (popups(sb, pid) or [None])[-1])
    for key in moves:
        sb.x.press(key)
        left = menu
        menu = wait_until(f"the next menu to open after {key}", lambda: next(
            (w for w in reversed(popups(sb, pid)) if w != left), None))
    sb.x.press(*keys)
    drawn_picture(sb, menu, sb.root / "menu-drawn.png")
    return menu


def choose(sb, wid, pid, moves, keys):
    """Takes a menu item with the keyboard: the one open_menu reaches, then Return."""
    open_menu(sb, wid, pid, *moves, keys=keys)
    sb.x.press("Return")


def close_menus(sb, wid, pid):
    sb.x.key(wid, "Escape", "Escape")
    wait_until("the menus to close", lambda: not popups(sb, pid))


def picture(sb, wid, path):
    """A picture of one window's own area."""
    sb.run(["import", "-window", str(wid), str(path)])
    return Path(path)


def drawn_picture(sb, wid, path):
    """A picture of one window's own area once its drawing is done: two pictures in a row
    are the same."""
    previous = sb.root / "previous-drawing.png"
    picture(sb, wid, previous)

    def same_again():
        picture(sb, wid, path)
        if differing_pixels(sb, previous, path) == 0:
            return True
        previous.write_bytes(Path(path).read_bytes())
        return False

    wait_until("the window's drawing to be done", same_again, interval=0.2)
    return Path(path)


def dark_pixels(sb, path, box):
    """How many pixels of the box (x, y, width, height) in the picture are dark: the ink of a
    mark or of text on a light background."""
    x, y, w, h = box
    raw = Path(path).with_suffix(".gray")
    sb.run(["convert", str(path), "-crop", f"{w}x{h}+{x}+{y}", "+repage",
            "-colorspace", "Gray", "-depth", "8", f"gray:{raw}"])
    return sum(1 for value in raw.read_bytes() if value < 128)


def differing_pixels(sb, a, b):
    r = sb.run(["compare", "-metric", "AE", str(a), str(b), "null:"], check=False)
    return int(float(r.stderr.split()[0]))


def message_dialog(sb, title, text):
    """Shows a message box with this title and text, the information icon and one OK button,
    as the toolkit draws it; returns its window. The sandbox stops it at the end."""
    proc = sb.spawn([PYTHON, "-c", _MESSAGE_DIALOG, title, text], stdout=-1, log=None)
    if ready_line(proc.stdout) != "ready":
        raise RuntimeError("the reference dialog did not start")
    return wait_until("the reference dialog",
                      lambda: sb.x.find_window(title, proc.pid, viewable=True))


def silent_store(sb):
    """Takes the store's address with a listener that accepts and never answers;
    silent_connections(sb) counts the connections it holds."""
    proc = sb.spawn([PYTHON, "-c", _SILENT_HOST, str(sb.logs / "silent.log")], stdout=-1)
    if ready_line(proc.stdout) != "ready":
        raise RuntimeError("the silent listener did not start")
    return proc


def silent_connections(sb):
    path = sb.logs / "silent.log"
    return len(path.read_text().splitlines()) if path.exists() else 0
