#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# What the X server shows, for tests that must see whether a window keeps being drawn:
#   xscreen.py cursor             a fingerprint of the pointer's current cursor image (XFixes)
#   xscreen.py cover WINDOW       lays a window of pure magenta over WINDOW for 0.3 s, then
#                                 takes it away: a program that repaints draws over the spot
#   xscreen.py magenta WINDOW     the number of pure magenta pixels WINDOW shows now
#   xscreen.py look WINDOW X Y W H   a fingerprint of what that part of WINDOW shows now
# Works with no window manager running.
import array
import ctypes
import hashlib
import sys
import time

x = ctypes.cdll.LoadLibrary("libX11.so.6")
xfixes = ctypes.cdll.LoadLibrary("libXfixes.so.3")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
x.XFree.argtypes = [ctypes.c_void_p]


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


class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong))]


x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(WindowAttributes)]
x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                    ctypes.POINTER(ctypes.c_ulong)]
x.XCreateWindow.restype = ctypes.c_ulong
x.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_int, ctypes.c_uint, ctypes.c_void_p,
                            ctypes.c_ulong, ctypes.POINTER(SetWindowAttributes)]
x.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetImage.restype = ctypes.POINTER(Image)
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                        ctypes.c_ulong, ctypes.c_int]
xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]

CW_BACK_PIXEL, CW_OVERRIDE_REDIRECT = 1 << 1, 1 << 9
ZPIXMAP, ALL_PLANES = 2, 0xFFFFFFFF
MAGENTA = 0xFF00FF

display = x.XOpenDisplay(None)
if not display:
    sys.exit("xscreen.py: no X display")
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
    cover = x.XCreateWindow(display, root, wx, wy, width, height, 0, 0, 1, None, CW_BACK_PIXEL | CW_OVERRIDE_REDIRECT,
                            ctypes.byref(attrs))
    x.XMapRaised(display, cover)
    x.XSync(display, 0)
    time.sleep(0.3)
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
