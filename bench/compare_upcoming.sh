#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Times "gedenkor-cli upcoming" against "gedenkor-cli check" on the same generated lists of
# 10^3 and 10^6 anniversaries, and prints a Markdown table with peak memory.
# Usage: bench/compare_upcoming.sh [BUILD_DIR]   (needs hyperfine; scripts/setup.sh bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cli=$build/cli/gedenkor-cli
gen=$build/bench/gedenkor-gendata
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
date=2024-03-13

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

echo "| entries | command | time | / check | peak RSS |"
echo "|---:|---|---:|---:|---:|"
for n in 1000 1000000; do
    d=$work/$n
    "$gen" "$n" "$d" >/dev/null
    f=$d/GEDENKOR.DAT
    cat "$f" >/dev/null # into the page cache
    cmds=("check" "upcoming" "upcoming --json" "upcoming --days 366" "check --json")
    args=()
    for c in "${cmds[@]}"; do args+=("$cli $c --date $date --file $f"); done
    hyperfine -N -w 3 -m 20 --export-json "$d/t.json" "${args[@]}" >/dev/null 2>>"$work/hyperfine.log"
    rss=()
    for c in "${cmds[@]}"; do
        # shellcheck disable=SC2086
        rss+=("$(peak_kib "$cli" $c --date $date --file "$f")")
    done
    python3 - "$d/t.json" "$n" "${rss[@]}" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
n = int(sys.argv[2])
rss = [int(x) for x in sys.argv[3:]]
base = r[0]["mean"]
for x, kib in zip(r, rss):
    cmd = "gedenkor-cli " + x["command"].split("/gedenkor-cli ", 1)[1].split(" --date")[0]
    print(f"| {n:,} | `{cmd}` | {x['mean'] * 1000:.1f} ± {x['stddev'] * 1000:.1f} ms | {x['mean'] / base:.2f} | "
          f"{kib / 1024:.1f} MiB |")
PY
done
