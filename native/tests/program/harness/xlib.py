"""Xlib and XTest through ctypes, for the harness's helpers that speak to the X server straight
(a burst of keys, a close asked of the window manager) and for the program benchmark's
measurements: the libraries with the signatures of the calls they make, and the client message
event."""

import ctypes
from ctypes import POINTER, Structure, c_char_p, c_int, c_long, c_uint, c_ubyte, c_ulong, c_void_p

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")

CLIENT_MESSAGE = 33
NO_EVENT_MASK = 0
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
SUBSTRUCTURE_REDIRECT_MASK = 1 << 20
Z_PIXMAP = 2
ALL_PLANES = c_ulong(~0 & 0xFFFFFFFFFFFFFFFF)


class XImage(Structure):
    _fields_ = [("width", c_int), ("height", c_int), ("xoffset", c_int), ("format", c_int),
                ("data", c_void_p), ("byte_order", c_int), ("bitmap_unit", c_int),
                ("bitmap_bit_order", c_int), ("bitmap_pad", c_int), ("depth", c_int),
                ("bytes_per_line", c_int), ("bits_per_pixel", c_int)]


class XClientMessageEvent(Structure):
    _fields_ = [("type", c_int), ("serial", c_ulong), ("send_event", c_int),
                ("display", c_void_p), ("window", c_ulong), ("message_type", c_ulong),
                ("format", c_int), ("l", c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("type", c_int), ("xclient", XClientMessageEvent), ("pad", c_long * 24)]


def client_message(window, message_type, *values):
    """A 32-bit client message about `window` carrying up to five values."""
    event = XEvent()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = message_type
    event.xclient.format = 32
    event.xclient.l[:len(values)] = values
    return event


x11.XOpenDisplay.restype = c_void_p
x11.XOpenDisplay.argtypes = [c_char_p]
x11.XCloseDisplay.argtypes = [c_void_p]
x11.XDefaultRootWindow.restype = c_ulong
x11.XDefaultRootWindow.argtypes = [c_void_p]
x11.XGetImage.restype = POINTER(XImage)
x11.XGetImage.argtypes = [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_ulong, c_int]
x11.XDestroyImage.argtypes = [POINTER(XImage)]
x11.XInternAtom.restype = c_ulong
x11.XInternAtom.argtypes = [c_void_p, c_char_p, c_int]
x11.XSendEvent.argtypes = [c_void_p, c_ulong, c_int, c_long, POINTER(XEvent)]
x11.XSelectInput.argtypes = [c_void_p, c_ulong, c_long]
x11.XFlush.argtypes = [c_void_p]
x11.XSync.argtypes = [c_void_p, c_int]
x11.XPending.argtypes = [c_void_p]
x11.XNextEvent.argtypes = [c_void_p, POINTER(XEvent)]
x11.XConnectionNumber.argtypes = [c_void_p]
x11.XGrabServer.argtypes = [c_void_p]
x11.XUngrabServer.argtypes = [c_void_p]
x11.XStringToKeysym.restype = c_ulong
x11.XStringToKeysym.argtypes = [c_char_p]
x11.XKeysymToKeycode.restype = c_ubyte
x11.XKeysymToKeycode.argtypes = [c_void_p, c_ulong]
x11.XkbKeycodeToKeysym.restype = c_ulong
x11.XkbKeycodeToKeysym.argtypes = [c_void_p, c_ubyte, c_int, c_int]
xtst.XTestFakeKeyEvent.argtypes = [c_void_p, c_uint, c_int, c_ulong]
