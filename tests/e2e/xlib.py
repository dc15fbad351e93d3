# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Xlib through ctypes for the test tools that speak to the X server themselves (xclose.py,
# xscreen.py, xshot.py, xping.py): the functions they call with their argument types, the
# structures they read, and the display of $DISPLAY opened once. No X binding is needed.
import ctypes
import sys

x = ctypes.cdll.LoadLibrary("libX11.so.6")


def _declare(name, restype, *argtypes):
    f = getattr(x, name)
    f.restype = restype
    f.argtypes = list(argtypes)


Display = ctypes.c_void_p
Window = Atom = ctypes.c_ulong


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class SetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("cursor", ctypes.c_ulong)]


class Image(ctypes.Structure):  # the start of XImage, as far as it is read here
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):  # XEvent: 24 longs
    _fields_ = [("type", ctypes.c_int), ("client", ClientMessage), ("pad", ctypes.c_long * 24)]


_declare("XOpenDisplay", Display, ctypes.c_char_p)
_declare("XCloseDisplay", ctypes.c_int, Display)
_declare("XDefaultRootWindow", Window, Display)
_declare("XDisplayWidth", ctypes.c_int, Display, ctypes.c_int)
_declare("XDisplayHeight", ctypes.c_int, Display, ctypes.c_int)
_declare("XConnectionNumber", ctypes.c_int, Display)
_declare("XSync", ctypes.c_int, Display, ctypes.c_int)
_declare("XFlush", ctypes.c_int, Display)
_declare("XFree", ctypes.c_int, ctypes.c_void_p)
_declare("XInternAtom", Atom, Display, ctypes.c_char_p, ctypes.c_int)
_declare("XSendEvent", ctypes.c_int, Display, Window, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event))
_declare("XSelectInput", ctypes.c_int, Display, Window, ctypes.c_long)
_declare("XPending", ctypes.c_int, Display)
_declare("XNextEvent", ctypes.c_int, Display, ctypes.POINTER(Event))
_declare("XGetWindowAttributes", ctypes.c_int, Display, Window, ctypes.POINTER(WindowAttributes))
_declare("XTranslateCoordinates", ctypes.c_int, Display, Window, Window, ctypes.c_int, ctypes.c_int,
         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(Window))
_declare("XCreateWindow", Window, Display, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
         ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p, ctypes.c_ulong,
         ctypes.POINTER(SetWindowAttributes))
_declare("XMapRaised", ctypes.c_int, Display, Window)
_declare("XDestroyWindow", ctypes.c_int, Display, Window)
_declare("XGetImage", ctypes.POINTER(Image), Display, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
         ctypes.c_uint, ctypes.c_ulong, ctypes.c_int)

CLIENT_MESSAGE = 33
STRUCTURE_NOTIFY_MASK, SUBSTRUCTURE_NOTIFY_MASK = 1 << 17, 1 << 19
ZPIXMAP, ALL_PLANES = 2, 0xFFFFFFFF


ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_declare("XSetErrorHandler", ctypes.c_void_p, ErrorHandler)
errors = []  # one entry for each error the server answered since the display was opened
_keep = ErrorHandler(lambda display, event: errors.append(1) or 0)


def open_display(tool):
    """The display of $DISPLAY, or the tool ends with a line that says it has none."""
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit(f"{tool}: cannot open the display")
    # An error (a window that is gone) is noted in errors, not the end of the tool.
    x.XSetErrorHandler(_keep)
    return display


def client_message(window, message_type, *data):
    """A ClientMessage event of format 32 for window, data the up to five longs."""
    event = Event()
    event.client.type = CLIENT_MESSAGE
    event.client.window = window
    event.client.message_type = message_type
    event.client.format = 32
    for i, value in enumerate(data):
        event.client.data[i] = value
    return event
