# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# The running gedenkor in the AT-SPI tree, for the scripts that read or press its windows as
# a screen reader does (a11y_tree.py, wayland_drive.py, boxtext.py): the program found on
# the accessibility bus, whether a node is showing, its windows by title.
import sys
import time

import pyatspi


def app(seconds=15, tool="atspi"):
    """The program's node, waiting up to SECONDS for it to come onto the bus."""
    end = time.monotonic() + seconds
    while True:
        for a in pyatspi.Registry.getDesktop(0):
            if a is not None and a.name == "gedenkor":
                return a
        if time.monotonic() > end:
            sys.exit(f"{tool}: gedenkor is not on the accessibility bus")
        time.sleep(0.1)


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def windows(title, role=None, only_showing=True, tool="atspi"):
    """The program's windows of that title (and role), as they are now."""
    return [w for w in app(tool=tool) if w is not None and w.name == title and (role is None or w.getRoleName() == role)
            and (not only_showing or showing(w))]


def wait_for(test, seconds=10):
    """test() every 100 ms until it gives something true, for at most SECONDS: its last answer."""
    end = time.monotonic() + seconds
    while True:
        got = test()
        if got or time.monotonic() > end:
            return got
        time.sleep(0.1)
