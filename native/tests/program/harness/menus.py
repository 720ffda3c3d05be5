"""The program's menus, opened and taken with the keyboard as a user does: each key is typed
once the menu it goes to is open."""

from .pictures import drawn_picture
from .sandbox import wait_until

POPUP = "_NET_WM_WINDOW_TYPE_POPUP_MENU"


def popups(sb, pid):
    return [w for w in sb.x.windows(pid)
            if POPUP in sb.x.props(w).get("_NET_WM_WINDOW_TYPE(ATOM)", "")]


def open_menu(sb, wid, pid, *moves, keys=()):
    """Opens the menu bar with F10 (the first menu), moves along it with the given keys and
    types keys in the menu reached. Each move is typed once the menu before it is open, and
    the keys once the last one is: a key that comes while a menu is still opening can go
    astray on a loaded machine. Returns the open menu's window once it is drawn."""
    sb.x.keys(wid, "F10")
    menu = wait_until("the menu to open", lambda: (popups(sb, pid) or [None])[-1])
    for key in moves:
        sb.x.keys(None, key)
        left = menu
        menu = wait_until(f"the next menu to open after {key}", lambda: next(
            (w for w in reversed(popups(sb, pid)) if w != left), None))
    sb.x.keys(None, *keys)
    drawn_picture(sb, menu, sb.root / "menu-drawn.png")
    return menu


def choose(sb, wid, pid, moves, keys):
    """Takes a menu item with the keyboard: the one open_menu reaches, then Return."""
    open_menu(sb, wid, pid, *moves, keys=keys)
    sb.x.keys(None, "Return")


def close_menus(sb, wid, pid):
    sb.x.keys(wid, "Escape", "Escape")
    wait_until("the menus to close", lambda: not popups(sb, pid))
