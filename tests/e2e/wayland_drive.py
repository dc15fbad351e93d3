#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Drives the running gedenkor under a Wayland compositor, where no test tool can type or
# click: through the AT-SPI tree, as an assistive technology presses a button. Opens the
# editor, the results and the about window from the main window and closes each by its OK
# button. Exit status 0 when every window opened and closed; each failure one line.
import sys

import pyatspi

from atspi import wait_for, windows

# A press that opens a modal window answers only once that window is closed: wait for
# the answer no longer than a moment.
pyatspi.setTimeout(1500, 15000)


def window(title, shown=True):
    """The showing window of that title (shown) or True once there is none (not shown);
    None when that did not come within 10 s."""
    def test():
        found = windows(title, tool="wayland")
        if bool(found) == shown:
            return found[0] if found else True
        return None
    return wait_for(test)


def control(acc, role, name):
    for i in range(acc.childCount):
        c = acc.getChildAtIndex(i)
        if c is None:
            continue
        if c.getRoleName() == role and c.name == name:
            return c
        found = control(c, role, name)
        if found:
            return found
    return None


def press(acc):
    try:
        acc.queryAction().doAction(0)
    except Exception:  # the answer of a press that opened a modal window comes late
        pass


failures = []
main = window("Gedenkor")
if main is None:
    sys.exit("wayland: no main window")
for opener, kind, title in [
        ("Jubiläums-Daten bearbeiten", "push button", "Gedenkor    Datenbank"),
        ("Jubiläum checken", "push button", "Gedenkor  Ausgabe"),
        ("Über Gedenkor", "menu item", "Gedenkor     Information")]:
    button = control(main, kind, opener)
    if button is None:
        failures.append(f"no {kind} {opener!r} in the main window")
        continue
    press(button)
    opened = window(title)
    if opened is None:
        failures.append(f"{opener!r} opened no window {title!r}")
        continue
    ok = control(opened, "push button", "OK")
    if ok is None:
        failures.append(f"no OK in {title!r}")
        continue
    press(ok)
    if window(title, shown=False) is None:
        failures.append(f"OK left {title!r} open")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
