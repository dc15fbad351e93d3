#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Listens on the accessibility bus as a screen reader does, for as long as it runs: it keeps
# what the events tell it and asks an object only once, when it first meets it (a reader
# that asked afresh at every event would not notice a name nobody told it of). Each event
# of gedenkor's becomes one line of the log file, written at once:
#   EVENT<TAB>ROLE<TAB>NAME<TAB>DESCRIPTION<TAB>PARENT
# NAME is the name kept for the object (its name when first met, then every name the
# property-change events told); PARENT is the role and name of the object it lies in,
# as "ROLE:NAME". The first line is "ready", once the listeners are in place.
# Usage: a11y_listen.py LOGFILE
import sys

import pyatspi

EVENTS = [
    "focus:",
    "object:state-changed:focused",
    "object:state-changed:showing",
    "object:property-change:accessible-name",
    "window:activate",
]

log = open(sys.argv[1], "w", buffering=1)
kept = {}


def flat(text):
    return (text or "").replace("\t", " ").replace("\n", "|")


def on_event(event):
    try:
        source = event.source
        if source is None or source.getApplication().name != "gedenkor":
            return
        if event.type.startswith("object:property-change:accessible-name"):
            kept[source] = event.any_data if isinstance(event.any_data, str) else source.name
            name = kept[source]
        else:
            if source not in kept:
                kept[source] = source.name
            name = kept[source]
        if event.type.startswith("object:state-changed") and not event.detail1:
            kind = event.type + ":off"
        else:
            kind = event.type
        parent = source.parent
        inside = f"{parent.getRoleName()}:{flat(parent.name)}" if parent is not None else ""
        log.write("\t".join([kind, source.getRoleName(), flat(name), flat(source.description), inside]) + "\n")
    except Exception as error:  # an object gone meanwhile: noted, the listening goes on
        log.write(f"error\t{type(error).__name__}\t{flat(str(error))}\t\t\n")


pyatspi.Registry.registerEventListener(on_event, *EVENTS)
log.write("ready\t\t\t\t\n")
pyatspi.Registry.start()
