#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Time and peak memory of "gedenkor-cli import-csv" on tables of 10^5 and 10^6 rows in two
# shapes: every row another person, and rows grouped as many rows of one surname, first name
# and kind (about 1,157 rows a group, as an address book of a few large families would be
# only in a test), each imported into an empty list and then once more (every row a
# duplicate), and prints a Markdown table. Usage: bench/import_csv.sh [BUILD_DIR [ROWS...]]
# (needs GNU time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100000 1000000)
cli=$build/cli/gedenkor-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "seconds KiB" of the fastest of three runs, and the largest peak resident set of them;
# before each run the list is put back as it was.
measure() {
    local list=$1 start=$2 best= peak=0 line s kib
    shift 2
    for _ in 1 2 3; do
        if [ -n "$start" ]; then cp "$start" "$list"; else rm -f "$list"; fi
        line=$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -1)
        s=${line% *}
        kib=${line#* }
        if [ -z "$best" ] || awk "BEGIN{exit !($s < $best)}"; then best=$s; fi
        [ "$kib" -gt "$peak" ] && peak=$kib
    done
    echo "$best $peak"
}

table() { # rows shape file
    awk -v n="$1" -v shape="$2" 'BEGIN {
        print "Name,Vorname,Art,Datum,Vor,Rück"
        for (i = 0; i < n; i++) {
            if (shape == "grouped") { g = i % 864; k = int(i / 864); s = g; f = g }
            else { k = i; s = i; f = (i * 7) % 1000003 }
            printf "Nachname%d,Vorname%d,Geburtstag,%02d.%02d.%04d,3,1\n", s, f, k % 28 + 1, int(k / 28) % 12 + 1, 1900 + k % 120
        }
    }' >"$3"
}

echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg)," \
    "$(nproc) processors; fastest of three runs, largest peak RSS."
echo
echo "| rows | shape | table | into an empty list | peak / table | again (all duplicates) | peak / table |"
echo "|---:|---|---:|---:|---:|---:|---:|"
for n in "${sizes[@]}"; do
    for shape in distinct grouped; do
        t=$work/$shape-$n.csv
        table "$n" "$shape" "$t"
        bytes=$(stat -c %s "$t")
        cat "$t" >/dev/null # into the page cache
        read -r s1 k1 < <(measure "$work/list.dat" "" "$cli" import-csv "$t" --file "$work/list.dat")
        "$cli" import-csv "$t" --file "$work/full.dat" >/dev/null
        read -r s2 k2 < <(measure "$work/list.dat" "$work/full.dat" "$cli" import-csv "$t" --file "$work/list.dat")
        ratio() { awk -v k="$1" -v b="$bytes" 'BEGIN { printf "%.2f", k * 1024 / b }'; }
        echo "| $n | $shape | $((bytes / 1048576)) MiB | $s1 s, $((k1 / 1024)) MiB | $(ratio "$k1") | $s2 s, $((k2 / 1024)) MiB | $(ratio "$k2") |"
        rm -f "$t" "$work/full.dat" "$work/list.dat"
    done
done
