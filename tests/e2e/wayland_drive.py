#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Drives the running gedenkor under a Wayland compositor, where no test tool can type or
# click: through the AT-SPI tree, as an assistive technology presses a button (its action
# called on the accessibility bus, by dbus-send). Opens the editor, the results and the
# about window from the main window and closes each by its OK button. Exit status 0 when
# every window opened and closed; each failure one line.
import subprocess
import sys

import pyatspi

from atspi import wait_for, windows

# A call into the tree is answered within 1.5 s (15 s while the program starts up).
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


def dbus_send(*args, address="--session"):
    return subprocess.run(["dbus-send", address, "--print-reply=literal", *args], capture_output=True, text=True,
                          timeout=10).stdout.split()


def a11y_bus():
    address = dbus_send("--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress")
    if not address:
        sys.exit("wayland: the session bus names no accessibility bus")
    return "--bus=" + address[0]


# The program's name on the accessibility bus: the connection whose process is gedenkor.
def program_name():
    for name in dbus_send("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames",
                          address=A11Y_BUS):
        if name.startswith(":"):
            pid = dbus_send("--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                            "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name, address=A11Y_BUS)
            try:
                with open(f"/proc/{pid[-1]}/comm") as f:
                    if f.read().strip() == "gedenkor":
                        return name
            except (OSError, IndexError):
                pass
    sys.exit("wayland: gedenkor has no name on the accessibility bus")


def press(acc):
    """The button's action, sent without waiting for its answer: a press that opens a modal
    window is answered only once that window is closed. What the press did is waited for
    by the caller (the window shown, or gone)."""
    subprocess.run(["dbus-send", A11Y_BUS, "--type=method_call", "--dest=" + PROGRAM, acc.path,
                    "org.a11y.atspi.Action.DoAction", "int32:0"], check=True, timeout=10)


failures = []
main = window("Gedenkor")
if main is None:
    sys.exit("wayland: no main window")
A11Y_BUS = a11y_bus()
PROGRAM = program_name()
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
