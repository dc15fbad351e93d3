#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Asks the window manager to maximise a window, as its title bar's maximise button or a
# pager does: a _NET_WM_STATE message (add both maximised states) to the root window.
# Usage: xmaximize.py WINDOW_ID
import ctypes
import sys

from xlib import SUBSTRUCTURE_NOTIFY_MASK, client_message, open_display, x

SUBSTRUCTURE_REDIRECT_MASK = 1 << 20
display = open_display("xmaximize")
window = int(sys.argv[1], 0)
atom = lambda name: x.XInternAtom(display, name, 0)
event = client_message(window, atom(b"_NET_WM_STATE"), 1, atom(b"_NET_WM_STATE_MAXIMIZED_VERT"),
                       atom(b"_NET_WM_STATE_MAXIMIZED_HORZ"), 1)  # 1: add; 1: from an application
if not x.XSendEvent(display, x.XDefaultRootWindow(display), 0, SUBSTRUCTURE_NOTIFY_MASK | SUBSTRUCTURE_REDIRECT_MASK,
                    ctypes.byref(event)):
    sys.exit("xmaximize: the message could not be sent")
x.XSync(display, 0)
x.XCloseDisplay(display)
