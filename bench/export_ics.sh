#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Time and peak memory of "gedenkor-cli export-ics" on lists of 10^4 to 10^6 anniversaries,
# to stdout (/dev/null) and with --output, for a file in the order the program writes it and
# for the same lines shuffled (the UIDs' running numbers then take the slower road), and
# prints a Markdown table. A second gedenkor-cli (an older build) may be given to be measured
# beside it, on the lists of up to MAX_OTHER entries (default 10^5).
# Usage: bench/export_ics.sh [BUILD_DIR [OTHER_GEDENKOR_CLI [MAX_OTHER]]]   (needs GNU time)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
other=${2:-}
max_other=${3:-100000}
cli=$build/cli/gedenkor-cli
gen=$build/bench/gedenkor-gendata
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "seconds KiB" of the fastest of three runs, and the largest peak resident set of them.
measure() {
    local best= peak=0 line s kib
    for _ in 1 2 3; do
        line=$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -1)
        s=${line% *}
        kib=${line#* }
        if [ -z "$best" ] || awk "BEGIN{exit !($s < $best)}"; then best=$s; fi
        [ "$kib" -gt "$peak" ] && peak=$kib
    done
    echo "$best s, $((peak / 1024)) MiB"
}

echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)," \
    "$(nproc) processors; fastest of three runs, largest peak RSS."
echo
header="| entries | file | calendar | sorted, stdout | sorted, --output | shuffled, stdout |"
rule="|---:|---:|---:|---:|---:|---:|"
[ -n "$other" ] && header+=" older build, sorted |" && rule+="---:|"
echo "$header"
echo "$rule"
for n in 10000 100000 1000000; do
    d=$work/$n
    "$gen" "$n" "$d" >/dev/null
    shuf --random-source=<(yes) "$d/GEDENKOR.DAT" >"$d/shuffled.dat"
    cat "$d/GEDENKOR.DAT" "$d/shuffled.dat" >/dev/null # into the page cache
    "$cli" export-ics --file "$d/GEDENKOR.DAT" >"$d/out.ics"
    row="| $n | $(du -h "$d/GEDENKOR.DAT" | cut -f1) | $(du -h "$d/out.ics" | cut -f1)"
    row+=" | $(measure "$cli" export-ics --file "$d/GEDENKOR.DAT")"
    row+=" | $(measure "$cli" export-ics --file "$d/GEDENKOR.DAT" --output "$d/o.ics")"
    row+=" | $(measure "$cli" export-ics --file "$d/shuffled.dat")"
    rm -f "$d/out.ics" "$d/o.ics"
    if [ -n "$other" ]; then
        if [ "$n" -le "$max_other" ]; then
            row+=" | $(measure "$other" export-ics --file "$d/GEDENKOR.DAT")"
        else
            row+=" | (not run)"
        fi
    fi
    echo "$row |"
    rm -rf "$d"
done
