#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Configures and builds into the folder given (default: build), passing further CMake options.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-build}
shift || true
# A folder configured before with another generator (a plain `cmake -S . -B build`) keeps
# it: CMake refuses to switch a folder's generator.
generator=(-G Ninja)
cache=$root/$dir/CMakeCache.txt
if [ -f "$cache" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache"; then
    generator=()
fi
cmake -S "$root" -B "$root/$dir" "${generator[@]}" "$@" >/dev/null
cmake --build "$root/$dir" -j"$(nproc)"
