#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Asks a window to close the way a window manager does: a WM_DELETE_WINDOW message of the
# WM_PROTOCOLS kind, sent to the window itself (xdotool only destroys or kills). Works with
# no window manager running. Usage: xclose.py WINDOW_ID
import ctypes
import sys

from xlib import client_message, open_display, x

display = open_display("xclose")
window = int(sys.argv[1], 0)
event = client_message(window, x.XInternAtom(display, b"WM_PROTOCOLS", 0),
                       x.XInternAtom(display, b"WM_DELETE_WINDOW", 0), 0)  # CurrentTime
if not x.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
    sys.exit("xclose: the message could not be sent")
x.XSync(display, 0)
x.XCloseDisplay(display)
