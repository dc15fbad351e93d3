#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Times "gedenkor-cli check" against remind, BSD calendar and cat on the same lists of
# 10^3, 10^5 and 10^6 anniversaries, side by side in one run, and prints a Markdown table
# with the ratios and the peak memory. A second gedenkor-cli (an older build) may be given
# to be measured in the same run.
# Usage: bench/compare_check.sh [BUILD_DIR [OTHER_GEDENKOR_CLI]]
#        (needs hyperfine, remind, calendar, GNU time: bash scripts/setup.sh bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
other=${2:-}
cli=$build/cli/gedenkor-cli
gen=$build/bench/gedenkor-gendata
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
date=2024-03-13

# Peak resident set of a run, in KiB (the largest of three).
peak_kib() {
    local best=0 kib
    for _ in 1 2 3; do
        kib=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1)
        [ "$kib" -gt "$best" ] && best=$kib
    done
    echo "$best"
}

echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)," \
    "$(nproc) processors; medians, in brackets the spread (σ)."
echo
header="| entries | file | gedenkor-cli check | remind | BSD calendar | cat > /dev/null |"
rule="|---:|---:|---:|---:|---:|---:|"
[ -n "$other" ] && header+=" other build |" && rule+="---:|"
echo "$header check / remind | check / cat | peak RSS: check | remind |${other:+ other build |}"
echo "$rule---:|---:|---:|---:|${other:+---:|}"
for n in 1000 100000 1000000; do
    d=$work/$n
    "$gen" "$n" "$d" >/dev/null
    cat "$d"/* >/dev/null # into the page cache
    runs=(
        "$cli check --date $date --file $d/GEDENKOR.DAT"
        "remind -q $d/reminders.rem $date"
        "calendar -f $d/calendar.txt -t ${date//-/} -A 3 -B 1"
        "cat $d/GEDENKOR.DAT"
    )
    [ -n "$other" ] && runs+=("$other check --date $date --file $d/GEDENKOR.DAT")
    # -N: no shell between hyperfine and the program, so the start of the process is measured
    # as a user's shell pays it. The programs take turns within each round of runs.
    min_runs=$((n >= 1000000 ? 10 : 100))
    hyperfine -N -w 5 -m "$min_runs" --export-json "$d/t.json" "${runs[@]}" >/dev/null 2>>"$work/hyperfine.log"
    rss=$(peak_kib "$cli" check --date $date --file "$d/GEDENKOR.DAT")
    rss_remind=$(peak_kib remind -q "$d/reminders.rem" $date)
    rss_other=
    [ -n "$other" ] && rss_other=$(peak_kib "$other" check --date $date --file "$d/GEDENKOR.DAT")
    size=$(du -h --apparent-size "$d/GEDENKOR.DAT" | cut -f1)
    python3 - "$d/t.json" "$n" "$size" "$rss" "$rss_remind" "$rss_other" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
med = [x["median"] * 1000 for x in r]
sd = [x["stddev"] * 1000 for x in r]
cell = lambda i: f"{med[i]:.2f} ms ({sd[i]:.2f})"
mib = lambda kib: f"{int(kib) / 1024:.1f} MiB"
row = f"| {int(sys.argv[2]):,} | {sys.argv[3]} | {cell(0)} | {cell(1)} | {cell(2)} | {cell(3)} |"
if len(r) > 4:
    row += f" {cell(4)} |"
row += f" {med[0] / med[1]:.3f} | {med[0] / med[3]:.2f}× | {mib(sys.argv[4])} | {mib(sys.argv[5])} |"
if sys.argv[6]:
    row += f" {mib(sys.argv[6])} |"
print(row)
PY
done
