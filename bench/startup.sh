#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# The start-up benchmark, in an X server of its own (Xvfb): normal mode until the main
# window is shown against a minimal Qt window, check mode with nothing due on 1,000
# entries less its 1.5 s pause, and the peak memory of normal mode.
# Usage: bench/startup.sh [BUILD_DIR]   (needs hyperfine; scripts/setup.sh bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
if [ -z "${GEDENKOR_BENCH_IN_XVFB:-}" ]; then
    GEDENKOR_BENCH_IN_XVFB=1 exec "$root/tests/xserver.sh" "$0" "$build"
fi
export QT_QPA_PLATFORM=xcb
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The program is copied beside a data file of 1,000 made-up entries, all moved to a month
# half a year away, so that nothing is due today.
mkdir "$work/prog" "$work/gen"
cp "$build/shell/gedenkor" "$work/prog/"
"$build/bench/gedenkor-gendata" 1000 "$work/gen" >/dev/null
far=$(( ($(date +%-m) + 5) % 12 + 1 ))
awk -F';' -v OFS=';' -v m="$(printf %02d "$far")" '{ $4 = "15"; $5 = m; print }' \
    "$work/gen/GEDENKOR.DAT" >"$work/prog/GEDENKOR.DAT"

echo "== normal mode until the main window is mapped, against a bare Qt window"
# The two programs take turns, so that a change of load on the machine hits both alike.
/usr/bin/python3 "$root/bench/startup_ratio.py" "$build/bench/bench_startup_minimal" "$build/bench/bench_startup_gedenkor" 60
echo "== where the program's start-up goes (ms since main() was entered; three runs)"
for _ in 1 2 3; do "$build/bench/bench_startup_profile"; echo; done

echo "== check mode, nothing due, 1,000 entries (the 1500 ms pause taken off)"
"$work/prog/gedenkor" /C
hyperfine -N -w 2 -r 15 --export-json "$work/check.json" "$work/prog/gedenkor /C" >"$work/check.txt"
python3 - "$work/check.json" <<'PY'
import json, sys
x = json.load(open(sys.argv[1]))["results"][0]
print(f"total: {x['mean']*1000:.1f} ± {x['stddev']*1000:.1f} ms, less the pause: {x['mean']*1000-1500:.1f} ms"
      f" (min {x['min']*1000-1500:.1f}, max {x['max']*1000-1500:.1f})")
PY

echo "== peak memory of normal mode (VmHWM once the main window is shown)"
"$work/prog/gedenkor" &
pid=$!
for _ in $(seq 100); do
    xdotool search --onlyvisible --pid "$pid" --name '^Gedenkor$' >/dev/null 2>&1 && break
    sleep 0.05
done
sleep 0.5
grep -E 'VmHWM|VmRSS' "/proc/$pid/status"
kill "$pid"
wait "$pid" 2>/dev/null || true
