"""Types keys as one burst of XTest events: all written to the X server at once, under a server
grab, so that the server takes them one after the other and stamps them a millisecond or so
apart however busy the machine is. Keys spaced from the client's side (xdotool's --delay, with
its sleeps and round trips to the server) or by the server's timers (XTest's own delays) arrive
with gaps that a loaded machine stretches to tens of milliseconds.

Run: key_burst.py KEYSYM... (on $DISPLAY). A keysym the keymap has only on its shifted level is
typed with Shift held.
"""

import sys

from xlib import x11, xtst


def events(display, names):
    """(keycode, press) for each key, pressed and released, with Shift around it if needed."""
    shift = x11.XKeysymToKeycode(display, x11.XStringToKeysym(b"Shift_L"))
    out = []
    for name in names:
        keysym = x11.XStringToKeysym(name.encode())
        code = x11.XKeysymToKeycode(display, keysym) if keysym else 0
        if not code:
            sys.exit(f"key_burst: no key for {name!r} in the keymap")
        shifted = x11.XkbKeycodeToKeysym(display, code, 0, 0) != keysym
        if shifted:
            out.append((shift, True))
        out += [(code, True), (code, False)]
        if shifted:
            out.append((shift, False))
    return out


def main():
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("key_burst: cannot open the display")
    keys = events(display, sys.argv[1:])
    # Held by the server, no other client's request comes between two of the keys.
    x11.XGrabServer(display)
    for code, press in keys:
        xtst.XTestFakeKeyEvent(display, code, press, 0)
    x11.XUngrabServer(display)
    x11.XSync(display, 0)   # returns once the server has typed them all
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    main()
