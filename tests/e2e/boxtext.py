#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Prints the text of a window of the program as a screen reader gets it (AT-SPI): the
# names of its labels, one a line. Waits up to 10 s for a window of that title. Needs the
# accessibility bus (at-spi-bus-launcher) and the program started with
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. Usage: boxtext.py TITLE; status 1 when no such window.
import sys
import time

import pyatspi


def labels(node):
    try:
        count = node.childCount
    except Exception:
        return
    if node.getRoleName() == "label" and node.name:
        yield node.name
    for i in range(count):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from labels(child)


def find(title):
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.name != "gedenkor":
            continue
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.name == title:
                return window
    return None


end = time.monotonic() + 10
while True:
    window = find(sys.argv[1])
    if window is not None:
        texts = list(labels(window))
        if texts:
            print("\n".join(texts))
            sys.exit(0)
    if time.monotonic() > end:
        sys.exit(1)
    time.sleep(0.1)
