#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# What the X server shows, for tests that must see whether a window keeps being drawn:
#   xscreen.py cursor             a fingerprint of the pointer's current cursor image (XFixes)
#   xscreen.py cover WINDOW       lays a window of pure magenta over WINDOW until the server
#                                 has drawn it, then takes it away: a program that repaints
#                                 draws over the spot
#   xscreen.py magenta WINDOW     the number of pure magenta pixels WINDOW shows now
#   xscreen.py look WINDOW X Y W H   a fingerprint of what that part of WINDOW shows now
# Works with no window manager running.
import array
import ctypes
import hashlib
import sys

from xlib import ALL_PLANES, ZPIXMAP, Event, SetWindowAttributes, WindowAttributes, open_display, x

xfixes = ctypes.cdll.LoadLibrary("libXfixes.so.3")


class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong))]


xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]

CW_BACK_PIXEL, CW_OVERRIDE_REDIRECT, CW_EVENT_MASK = 1 << 1, 1 << 9, 1 << 11
EXPOSURE_MASK, EXPOSE = 1 << 15, 12
MAGENTA = 0xFF00FF

display = open_display("xscreen.py")
root = x.XDefaultRootWindow(display)


def geometry(window):
    attrs = WindowAttributes()
    x.XGetWindowAttributes(display, window, ctypes.byref(attrs))
    rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    x.XTranslateCoordinates(display, window, root, 0, 0, ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(child))
    return rx.value, ry.value, attrs.width, attrs.height


command = sys.argv[1]
if command == "cursor":
    image = xfixes.XFixesGetCursorImage(display)
    c = image.contents
    pixels = bytes(ctypes.string_at(c.pixels, c.width * c.height * ctypes.sizeof(ctypes.c_ulong)))
    print("%dx%d %s" % (c.width, c.height, hashlib.sha1(pixels).hexdigest()[:12]))
elif command == "cover":
    wx, wy, width, height = geometry(int(sys.argv[2], 0))
    attrs = SetWindowAttributes()
    attrs.background_pixel = MAGENTA
    attrs.override_redirect = 1
    attrs.event_mask = EXPOSURE_MASK
    cover = x.XCreateWindow(display, root, wx, wy, width, height, 0, 0, 1, None,
                            CW_BACK_PIXEL | CW_OVERRIDE_REDIRECT | CW_EVENT_MASK, ctypes.byref(attrs))
    x.XMapRaised(display, cover)
    # Shown once the server has drawn it: its first Expose.
    event = Event()
    while True:
        x.XNextEvent(display, ctypes.byref(event))
        if event.type == EXPOSE:
            break
    x.XDestroyWindow(display, cover)
    x.XSync(display, 0)
elif command in ("magenta", "look"):
    window = int(sys.argv[2], 0)
    left, top, width, height = 0, 0, *geometry(window)[2:]
    if command == "look":
        left, top, width, height = (int(v) for v in sys.argv[3:7])
    image = x.XGetImage(display, window, left, top, width, height, ALL_PLANES, ZPIXMAP).contents
    if image.bits_per_pixel != 32:
        sys.exit("xscreen.py: %d bits per pixel, 32 expected" % image.bits_per_pixel)
    data = ctypes.string_at(image.data, image.bytes_per_line * height)
    rows = [data[row * image.bytes_per_line:row * image.bytes_per_line + width * 4] for row in range(height)]
    if command == "look":
        print(hashlib.sha1(b"".join(rows)).hexdigest()[:12])
    else:
        print(sum(sum(1 for p in array.array("I", line) if p & 0xFFFFFF == MAGENTA) for line in rows))
else:
    sys.exit("xscreen.py: unknown command " + command)
x.XCloseDisplay(display)
