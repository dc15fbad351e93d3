#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Saves the whole X screen as a PNG picture, for a person to look at what a test saw
# (no screenshot tool needed). Usage: xshot.py FILE.png
import ctypes
import struct
import sys
import zlib

from xlib import ALL_PLANES, ZPIXMAP, open_display, x

display = open_display("xshot")
w, h = x.XDisplayWidth(display, 0), x.XDisplayHeight(display, 0)
image = x.XGetImage(display, x.XDefaultRootWindow(display), 0, 0, w, h, ALL_PLANES, ZPIXMAP).contents
if image.bits_per_pixel != 32:
    sys.exit("xshot: only 32 bits per pixel are read")
raw = ctypes.string_at(image.data, image.bytes_per_line * h)
rows = bytearray()
for row in range(h):
    line = raw[row * image.bytes_per_line: row * image.bytes_per_line + 4 * w]
    px = bytearray(3 * w)
    px[0::3], px[1::3], px[2::3] = line[2::4], line[1::4], line[0::4]
    rows += b"\0" + px


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


with open(sys.argv[1], "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))
