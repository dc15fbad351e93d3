#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
"""Checks the include rule of the layers over the program's own files.

The build writes one line per source file, "layer<TAB>path"; a file may include the
headers of its own layer and of the layers below it, nothing else:
    core <- interchange, core <- ui <- windows <- shell, core (+ interchange) <- cli.
The core has no Qt include folder, so a Qt header in it already fails to compile; this
check adds the program's own headers, which every target can reach from the source root.
"""
import re
import sys

ALLOWED = {
    "core": {"core"},
    "interchange": {"core", "interchange"},
    "ui": {"core", "ui"},
    "windows": {"core", "ui", "windows"},
    "shell": {"core", "ui", "windows", "shell"},
    "cli": {"core", "interchange", "cli"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def main(listing, root):
    layer_of = {}
    with open(listing, encoding="utf-8") as f:
        for line in f:
            layer, path = line.rstrip("\n").split("\t")
            layer_of[path] = layer
    faults = []
    for path, layer in sorted(layer_of.items()):
        with open(f"{root}/{path}", encoding="utf-8") as f:
            text = f.read()
        for header in INCLUDE.findall(text):
            if header.startswith("ui_") or header.endswith(".moc"):
                continue  # made by uic and moc for this very file
            if header not in layer_of:
                faults.append(f"{path}: includes \"{header}\", which belongs to no layer")
                continue
            if layer_of[header] not in ALLOWED[layer]:
                faults.append(f"{path} ({layer}) includes {header} ({layer_of[header]})")
    for fault in faults:
        print(fault)
    print(f"{len(layer_of)} files checked, {len(faults)} include(s) against the layer rule")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
