#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Builds and renders every window of the program to docs/screenshots/*.png, each with its
# title bar: in an X server of its own (Xvfb) with the window manager openbox. The results
# window shows the check of docs/screenshots/beispiel.dat on 13.03.2024, the editor that list.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
server=
wm=
trap '[ -n "$wm" ] && kill "$wm"; [ -n "$server" ] && kill "$server"; rm -rf "$XDG_RUNTIME_DIR"' EXIT
# The server writes the display number it chose to the file of -displayfd.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$XDG_RUNTIME_DIR/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do
    [ -s "$XDG_RUNTIME_DIR/display" ] && break
    sleep 0.1
done
[ -s "$XDG_RUNTIME_DIR/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(cat "$XDG_RUNTIME_DIR/display")
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
sleep 1
QT_QPA_PLATFORM=xcb "$root/build/tools/gedenkor-render-windows" "$root/docs/screenshots/beispiel.dat" "$root/docs/screenshots"
