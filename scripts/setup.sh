#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Installs the Debian packages of scripts/packages.txt that are missing; quiet when all are there.
# "setup.sh bench" also installs those of scripts/packages-bench.txt (the comparison programs).
# "setup.sh package" also installs the tools of scripts/packages-package.txt and the
# Build-Depends of debian/control (what `dpkg-buildpackage -us -uc -b` needs).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$here/packages.txt")
case ${1:-} in
    "") ;;
    bench | package) lists+=("$here/packages-$1.txt") ;;
    *) echo "setup.sh: unknown set \"$1\" (bench, package)" >&2; exit 2 ;;
esac
mapfile -t wanted < <(cat "${lists[@]}" | grep -Ev '^\s*(#|$)')
missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
build_deps=false
if [ "${1:-}" = package ] && ! dpkg-checkbuilddeps "$here/../debian/control" >/dev/null 2>&1; then
    build_deps=true
fi
[ ${#missing[@]} -eq 0 ] && ! $build_deps && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if $build_deps; then
    echo "Installing the Build-Depends of debian/control"
    $sudo apt-get build-dep -y -qq --no-install-recommends "$(cd "$here/.." && pwd)/" >/dev/null
fi
