"""The X server, straight through Xlib (ctypes), for measurements that a subprocess per step
would blur: grabbing a part of the screen, typing a key through XTEST, and timing the UI
thread of a GTK program by the _NET_WM_PING round trip, which GDK answers on that thread."""

import ctypes
import select
import threading
import time
from ctypes import byref

# The harness's bindings (bench.py puts native/tests/program on the path).
from harness.xlib import (ALL_PLANES, CLIENT_MESSAGE, NO_EVENT_MASK, SUBSTRUCTURE_NOTIFY_MASK,
                          XEvent, Z_PIXMAP, client_message)
from harness.xlib import x11 as _x11, xtst as _xtst

_x11.XInitThreads()


def enter_network_of(pid):
    """Moves this thread, and the threads it starts later, into the network namespace of a
    process: the display of a sandbox listens on an abstract socket that exists only there."""
    CLONE_NEWNET = 0x40000000
    libc = ctypes.CDLL(None, use_errno=True)
    with open(f"/proc/{pid}/ns/net") as ns:
        if libc.setns(ns.fileno(), CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "setns failed")


class Connection:
    """One connection to the display, used by one thread."""

    def __init__(self, display):
        self.dpy = _x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open the display {display}")
        self.root = _x11.XDefaultRootWindow(self.dpy)

    def close(self):
        if self.dpy:
            _x11.XCloseDisplay(self.dpy)
            self.dpy = None

    def grab(self, x, y, width, height):
        """The pixels of a rectangle of the screen, 4 bytes each (B, G, R, pad), row by row."""
        image = _x11.XGetImage(self.dpy, self.root, x, y, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            raise RuntimeError("XGetImage failed")
        try:
            return ctypes.string_at(image.contents.data, image.contents.bytes_per_line * height)
        finally:
            _x11.XDestroyImage(image)

    def key(self, name, modifiers=()):
        """Presses and releases a key (a keysym name), holding the modifier keys, through XTEST,
        and returns the time just before the press reached the server."""
        codes = [_x11.XKeysymToKeycode(self.dpy, _x11.XStringToKeysym(m.encode()))
                 for m in modifiers]
        code = _x11.XKeysymToKeycode(self.dpy, _x11.XStringToKeysym(name.encode()))
        for c in codes:
            _xtst.XTestFakeKeyEvent(self.dpy, c, 1, 0)
        _x11.XSync(self.dpy, 0)
        started = time.time()
        _xtst.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        _x11.XFlush(self.dpy)
        _xtst.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        for c in reversed(codes):
            _xtst.XTestFakeKeyEvent(self.dpy, c, 0, 0)
        _x11.XSync(self.dpy, 0)
        return started


def count_colour(pixels, rgb):
    """How many pixels of a grab have exactly this colour (0xRRGGBB); each pixel is four bytes,
    B, G, R and padding."""
    bgr = bytes((rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF))
    count, at = 0, pixels.find(bgr)
    while at != -1:
        if at % 4 == 0:
            count += 1
            at = pixels.find(bgr, at + 4)
        else:
            at = pixels.find(bgr, at + 1)
    return count


class StallMeter:
    """Pings a GTK window's UI thread without pause and keeps every round trip: GDK answers
    _NET_WM_PING on that thread, so a ping that waits long shows the thread busy."""

    def __init__(self, display, window):
        self.display = display
        self.window = window
        self.trips = []          # (sent, answered), time.time() seconds
        self._stop = threading.Event()
        self._thread = None

    def __enter__(self):
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()

    def _run(self):
        c = Connection(self.display)
        try:
            protocols = _x11.XInternAtom(c.dpy, b"WM_PROTOCOLS", 0)
            ping = _x11.XInternAtom(c.dpy, b"_NET_WM_PING", 0)
            _x11.XSelectInput(c.dpy, c.root, SUBSTRUCTURE_NOTIFY_MASK)
            fd = _x11.XConnectionNumber(c.dpy)
            serial = 0
            while not self._stop.is_set():
                serial += 1
                event = client_message(self.window, protocols, ping, serial, self.window)
                sent = time.time()
                _x11.XSendEvent(c.dpy, self.window, 0, NO_EVENT_MASK, byref(event))
                _x11.XFlush(c.dpy)
                if not self._wait_pong(c, fd, ping, serial):
                    break
                self.trips.append((sent, time.time()))
                time.sleep(0.002)
        finally:
            c.close()

    def _wait_pong(self, c, fd, ping, serial):
        event = XEvent()
        while not self._stop.is_set():
            while _x11.XPending(c.dpy):
                _x11.XNextEvent(c.dpy, byref(event))
                if (event.type == CLIENT_MESSAGE and event.xclient.l[0] == ping
                        and event.xclient.l[1] == serial):
                    return True
            select.select([fd], [], [], 0.05)
        return False

    def longest(self, start, end):
        """The longest round trip of a ping that was waiting at some time in [start, end], in
        milliseconds; a ping still unanswered at the end counts up to now."""
        trips = list(self.trips)
        worst = 0.0
        for sent, answered in trips:
            if answered >= start and sent <= end:
                worst = max(worst, answered - sent)
        return worst * 1000
