#!/bin/bash
# Times "gedenkor-cli check" against remind, BSD calendar and cat on the same lists of
# 10^3, 10^5 and 10^6 anniversaries, and prints a Markdown table with peak memory.
# Usage: bench/compare_check.sh [BUILD_DIR]   (needs hyperfine, remind, calendar; scripts/setup.sh bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
cli=$build/check/gedenkor-cli
gen=$build/bench/gedenkor-gendata
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
date=2024-03-13

peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

echo "| entries | file | gedenkor-cli check | remind | BSD calendar | cat > /dev/null | check / cat | check / remind | check peak RSS |"
echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for n in 1000 100000 1000000; do
    d=$work/$n
    "$gen" "$n" "$d"
    cat "$d"/* >/dev/null # into the page cache
    hyperfine -N -w 3 -m 10 --export-json "$d/t.json" \
        "$cli check --date $date --file $d/GEDENKOR.DAT" \
        "remind -q $d/reminders.rem $date" \
        "calendar -f $d/calendar.txt -t ${date//-/} -A 3 -B 1" \
        "cat $d/GEDENKOR.DAT" >/dev/null 2>>"$work/hyperfine.log"
    rss=$(peak_kib "$cli" check --date $date --file "$d/GEDENKOR.DAT")
    size=$(du -h --apparent-size "$d/GEDENKOR.DAT" | cut -f1)
    python3 - "$d/t.json" "$n" "$size" "$rss" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
m = [x["mean"] * 1000 for x in r]
s = [x["stddev"] * 1000 for x in r]
cell = lambda i: f"{m[i]:.1f} ± {s[i]:.1f} ms"
print(f"| {int(sys.argv[2]):,} | {sys.argv[3]} | {cell(0)} | {cell(1)} | {cell(2)} | {cell(3)} | "
      f"{m[0] / m[3]:.1f}× | {m[0] / m[1]:.3f} | {int(sys.argv[4]) / 1024:.1f} MiB |")
PY
done
