"""Asks the window manager to close a window, as the close button of its title bar does: a
_NET_CLOSE_WINDOW message to the root window, which the window manager answers with the
window's WM_DELETE_WINDOW. Unlike a typed Alt+F4 it does not depend on which window has the
keyboard focus or on the window manager's key grabs.

Run: wm_close.py WINDOW_ID (on $DISPLAY).
"""

import sys
from ctypes import byref

from xlib import SUBSTRUCTURE_NOTIFY_MASK, SUBSTRUCTURE_REDIRECT_MASK, client_message, x11

SOURCE_APPLICATION = 1   # the sender is an application (a pager, a task bar)


def main():
    window = int(sys.argv[1], 0)
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("wm_close: cannot open the display")
    root = x11.XDefaultRootWindow(display)
    close = x11.XInternAtom(display, b"_NET_CLOSE_WINDOW", 0)
    # No timestamp (CurrentTime), from an application.
    event = client_message(window, close, 0, SOURCE_APPLICATION)
    if not x11.XSendEvent(display, root, 0,
                          SUBSTRUCTURE_REDIRECT_MASK | SUBSTRUCTURE_NOTIFY_MASK,
                          byref(event)):
        sys.exit("wm_close: the message could not be sent")
    x11.XSync(display, 0)
    x11.XCloseDisplay(display)


if __name__ == "__main__":
    main()
