#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#
# Builds the Debian package: installs what the build needs (scripts/setup.sh package),
# runs `dpkg-buildpackage -us -uc -b` in a copy of the tree (so the tree gets no build
# files and the results no stray ones) and checks the result with lintian, which must
# report no error and no warning. The .deb files and the .changes/.buildinfo go into the
# folder given (default: build-deb). DEB_BUILD_OPTIONS=nocheck leaves out the tests that
# run inside the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-deb}
"$root/scripts/setup.sh" package
work=$(mktemp -d)
# Open to others: tests inside the build run programs of the build as another user.
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
src=$work/gedenkor

# The files of the tree as they are now, committed or not; ignored ones (build folders) stay out.
mkdir "$src"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
        tar --null -T - -cf -) | tar -xf - -C "$src"
else
    tar -C "$root" --exclude='./build*' --exclude='./install*' -cf - . | tar -xf - -C "$src"
fi

echo "== dpkg-buildpackage -us -uc -b (DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-})"
(cd "$src" && dpkg-buildpackage -us -uc -b -J"$(nproc)") >"$work/build.log" 2>&1 || {
    tail -n 60 "$work/build.log"
    echo "dpkg-buildpackage failed (the last 60 lines above)"
    exit 1
}
grep -E '^[0-9]+% tests passed' "$work/build.log" || echo "(tests inside the build skipped: DEB_BUILD_OPTIONS=nocheck)"
mkdir -p "$out"
cp "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out/"

echo "== lintian"
changes=$(ls "$work"/*.changes)
lintian --fail-on error,warning --info --display-info --pedantic "$changes" | tee "$work/lintian.log"
echo "Built: $(cd "$out" && ls ./*.deb | sed 's#^\./##' | tr '\n' ' ')in $out"
