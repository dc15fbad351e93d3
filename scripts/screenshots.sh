#!/bin/bash
# Builds and renders every window of the program to docs/screenshots/*.png (offscreen,
# no display needed); the results window shows the check of tests/data on 13.03.2024.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" build
export QT_QPA_PLATFORM=offscreen
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
"$root/build/tools/gedenkor-render-windows" "$root/tests/data/worked-2024-03-13.dat" "$root/docs/screenshots"
