#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Prints the text of a window of the program as a screen reader gets it (AT-SPI): the
# names of its labels, one a line. Waits up to 10 s for a window of that title. Needs the
# accessibility bus (at-spi-bus-launcher) and the program started with
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1. Usage: boxtext.py TITLE; status 1 when no such window.
import sys

from atspi import wait_for, windows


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


def texts():
    found = windows(sys.argv[1], only_showing=False, tool="boxtext")
    return list(labels(found[0])) if found else []


found = wait_for(texts)
if not found:
    sys.exit(1)
print("\n".join(found))
