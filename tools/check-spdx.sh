#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#
# Lists every source, script, CMake, template and SVG file of the tree that lacks its
# licence lines near the top (within the first 10 lines):
#   SPDX-License-Identifier: GPL-3.0-or-later
#   SPDX-FileCopyrightText: <year> die Gedenkor-Entwickler
# (AppStream metainfo, whose metadata licence is CC0-1.0, carries CC0-1.0 instead.)
# Exit status 0 when every file has them, 1 otherwise. Usage: tools/check-spdx.sh [ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

if git rev-parse --git-dir >/dev/null 2>&1; then
    list() { git ls-files -z --cached --others --exclude-standard; }
else
    list() { find . -path ./.git -prune -o -path './build*' -prune -o -type f -print0 | sed -z 's#^\./##'; }
fi

wanted() {
    case $1 in
        tests/data/*) return 1 ;;  # test fixtures are data, byte for byte
        *.cpp | *.h | *.ui | *.py | *.sh | *.bash | *.cmake | */CMakeLists.txt | CMakeLists.txt | *.svg | *.in) return 0 ;;
        .ci/run | debian/rules | resources/completion/*) return 0 ;;
    esac
    # Any other file that is a script by its first line.
    head -c 2 -- "$1" 2>/dev/null | grep -q '^#!'
}

missing=0
checked=0
while IFS= read -r -d '' f; do
    [ -f "$f" ] || continue
    wanted "$f" || continue
    checked=$((checked + 1))
    licence=GPL-3.0-or-later
    case $f in *.metainfo.xml*) licence=CC0-1.0 ;; esac
    top=$(head -n 10 -- "$f")
    if ! grep -qF "SPDX-License-Identifier: $licence" <<<"$top" ||
        ! grep -qE 'SPDX-FileCopyrightText: [0-9]{4}(-[0-9]{4})? die Gedenkor-Entwickler' <<<"$top"; then
        echo "$f"
        missing=$((missing + 1))
    fi
done < <(list)
echo "$checked files checked, $missing without their SPDX lines" >&2
[ "$missing" = 0 ]
