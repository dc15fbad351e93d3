#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Reads one window of the running gedenkor from the AT-SPI tree, as a screen reader does,
# and checks it against the table below: every focusable control has a name that is not
# empty and not its value, the controls are named as the table says, the fields are
# labelled by their labels, list entries are items with their text, and nothing inside a
# window says it is a window (a frame) itself. Usage:
#   a11y_tree.py WINDOW [LIST ITEM TEXT...]
# WINDOW is a key of the table; the texts, if given, are the list's items in order.
# Exit status 0 when everything holds; each difference is one line on stdout.
import sys

import pyatspi

from atspi import showing, wait_for, windows

# The window's title or box text as AT-SPI names it, its role, and its controls as a
# screen reader names them: (role, name), every one of them once.
WINDOWS = {
    "main": ("Gedenkor", "frame", [
        ("push button", "Jubiläums-Daten bearbeiten"),
        ("push button", "Jubiläum checken"),
        ("menu item", "Datei"),
        ("menu item", "Check"),
        ("menu item", "Info"),
    ]),
    "editor": ("Gedenkor    Datenbank", "frame", [
        ("push button", "Neues Jubiläum hinzufügen"),
        ("push button", "Selektiertes Jubiläum entfernen"),
        ("push button", "Abbruch ohne zu speichern"),
        ("push button", "OK"),
        ("text", "Name"),
        ("text", "Vorname"),
        ("combo box", "Tag"),
        ("text", "Tag"),
        ("combo box", "Monat"),
        ("text", "Monat"),
        ("combo box", "Jahr"),
        ("text", "Jahr"),
        ("combo box", "Art des Jubiläums"),
        ("text", "Art des Jubiläums"),
        ("text", "Vor: Tage vorher"),
        ("push button", "Vor: ein Tag mehr"),
        ("push button", "Vor: ein Tag weniger"),
        ("text", "Rück: Tage danach"),
        ("push button", "Rück: ein Tag mehr"),
        ("push button", "Rück: ein Tag weniger"),
        ("list", "Jubiläen"),
    ]),
    "results": ("Gedenkor  Ausgabe", "frame", [
        ("list", "Fällige Jubiläen"),
        ("push button", "OK"),
    ]),
    "about": ("Gedenkor     Information", "dialog", [
        ("push button", "OK"),
    ]),
    "question": ("Warnung", "alert", [
        ("push button", "Ja"),
        ("push button", "Nein"),
    ]),
    "error": ("Gedenkor", "alert", [
        ("push button", "OK"),
    ]),
}

# The fields and the label beside each one, which must name it as its buddy.
LABELLED = {
    "editor": {
        "Name": "Name",
        "Vorname": "Vorname",
        "Tag": "Datum (TT.MM.JJJJ)",
        "Art des Jubiläums": "Art des Jubiläums",
        "Vor: Tage vorher": "Vor",
        "Rück: Tage danach": "Rück",
    },
}

CONTROL_ROLES = {"push button", "text", "combo box", "list", "menu item", "check box", "spin button"}


def find_window(title, role):
    found = wait_for(lambda: windows(title, role, tool="a11y"), 5)
    return found[0] if found else None


def walk(acc):
    for i in range(acc.childCount):
        c = acc.getChildAtIndex(i)
        if c is not None:
            yield c
            yield from walk(c)


def value(acc):
    try:
        text = acc.queryText()
        return text.getText(0, -1)
    except NotImplementedError:
        pass
    try:
        return str(acc.queryValue().currentValue)
    except NotImplementedError:
        return None


def main():
    key = sys.argv[1]
    items = sys.argv[2:]
    title, role, want = WINDOWS[key]
    window = find_window(title, role)
    if window is None:
        print(f"{key}: no showing {role} named {title!r}")
        return 1
    problems = []
    seen = []
    lists = []
    for acc in walk(window):
        r = acc.getRoleName()
        if not showing(acc):
            continue
        if r == "list":
            lists.append(acc)
        if r in ("frame", "window", "dialog"):
            problems.append(f"{key}: a {r} inside the window ({acc.name!r} in {acc.parent.getRoleName()}), not a panel")
        if r not in CONTROL_ROLES:
            continue
        if r == "menu item" and acc.parent.getRoleName() != "menu bar":
            continue
        name = acc.name
        seen.append((r, name))
        if acc.getState().contains(pyatspi.STATE_FOCUSABLE):
            v = value(acc)
            if not name:
                problems.append(f"{key}: a focusable {r} has no name (value {v!r})")
            elif v and name == v:
                problems.append(f"{key}: the {r} {name!r} is named by its value")
    if sorted(seen) != sorted(want):
        missing = [c for c in want if c not in seen]
        extra = [c for c in seen if c not in want]
        problems.append(f"{key}: controls differ from the table: missing {missing}, not in the table {extra}")
    for field, label in LABELLED.get(key, {}).items():
        found = [a for a in walk(window) if a.name == field and a.getRoleName() in ("text", "combo box")]
        labels = set()
        for a in found:
            for rel in a.getRelationSet():
                if rel.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                    labels.update(rel.getTarget(i).name for i in range(rel.getNTargets()))
        if label not in labels:
            problems.append(f"{key}: {field!r} is not labelled by {label!r} (labels {sorted(labels)})")
    if items:
        texts = []
        roles = set()
        for lst in lists:
            for i in range(lst.childCount):
                c = lst.getChildAtIndex(i)
                texts.append(c.name)
                roles.add(c.getRoleName())
        if texts != items or roles != {"list item"}:
            problems.append(f"{key}: list items {texts} ({sorted(roles)}), expected {items}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
