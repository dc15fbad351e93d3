#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
"""Checks the include rule of the layers over the program's own files.

A file's layer is its top folder, and a folder is the target of its layer; a file may
include the headers of its own layer and of the layers below it, nothing else:
    core <- interchange, core <- ui <- windows <- shell, core (+ interchange) <- cli.
The core has no Qt include folder, so a Qt header in it already fails to compile; this
check adds the program's own headers, which every target can reach from the source root.
It also checks that the build puts every source of a layer's folder into that layer's
targets, and no other: the listing the build writes, "target<TAB>path", one line a file.
"""
import os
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


def layer_of(path):
    top = path.split("/", 1)[0]
    return top if top in ALLOWED and "/" in path else None


def main(listing, root):
    faults = []
    built = {}
    with open(listing, encoding="utf-8") as f:
        for line in f:
            layer, path = line.rstrip("\n").split("\t")
            built[path] = layer
            if layer_of(path) != layer:
                faults.append(f"{path}: built into the {layer} layer's target, but lies in {path.split('/')[0]}/")
    sources = []
    for layer in ALLOWED:
        for folder, _, files in os.walk(os.path.join(root, layer)):
            for name in files:
                if name.endswith((".h", ".cpp")):
                    sources.append(os.path.relpath(os.path.join(folder, name), root))
    for path in sorted(sources):
        if path not in built:
            faults.append(f"{path}: lies in a layer's folder but no target of the layer builds it")
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        layer = layer_of(path)
        for header in INCLUDE.findall(text):
            if header.startswith("ui_") or header.endswith(".moc"):
                continue  # made by uic and moc for this very file
            target = layer_of(header)
            if target is None or not os.path.exists(os.path.join(root, header)):
                faults.append(f"{path}: includes \"{header}\", which lies in no layer's folder")
            elif target not in ALLOWED[layer]:
                faults.append(f"{path} ({layer}) includes {header} ({target})")
    for fault in faults:
        print(fault)
    print(f"{len(sources)} files checked, {len(faults)} fault(s) against the layer rule")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
