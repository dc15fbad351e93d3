#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# A round trip through the program that owns a window: asks it _NET_WM_PING, as a window
# manager does to see whether a program still answers, and waits for the answer on the
# root window. The program reads its X events in order, so its answer comes after it has
# read every event sent before; it answers while reading, before it hands the events it read
# to its windows, so a second ping, answered in a later turn of its event loop, comes only
# after those were handled (a click acted on, a key typed, a box opened). Works with no
# window manager running. Usage: xping.py WINDOW [SECONDS]: status 0 once the program has
# answered twice, 1 with a line that says so when it has not within SECONDS (10).
import ctypes
import select
import sys
import time

from xlib import CLIENT_MESSAGE, STRUCTURE_NOTIFY_MASK, Event, client_message, errors, open_display, x

display = open_display("xping")
window = int(sys.argv[1], 0)
bound = float(sys.argv[2]) if len(sys.argv) > 2 else 10
root = x.XDefaultRootWindow(display)
protocols = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
ping = x.XInternAtom(display, b"_NET_WM_PING", 0)
x.XSelectInput(display, root, STRUCTURE_NOTIFY_MASK)  # where the program answers
end = time.monotonic() + bound
for token in (0x6765_0001, 0x6765_0002):  # in place of the timestamp, to know the answer
    event = client_message(window, protocols, ping, token, window)
    x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x.XSync(display, 0)
    if errors:
        sys.exit(f"xping: window {window:#x} is gone")
    answered = False
    while not answered:
        while x.XPending(display) and not answered:
            x.XNextEvent(display, ctypes.byref(event))
            answered = (event.type == CLIENT_MESSAGE and event.client.message_type == protocols
                        and event.client.data[0] == ping and event.client.data[1] == token)
        if answered:
            break
        left = end - time.monotonic()
        if left <= 0:
            sys.exit(f"xping: the program of window {window:#x} did not answer a ping within {bound:g} s")
        select.select([x.XConnectionNumber(display)], [], [], left)
x.XCloseDisplay(display)
