#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Times gedenkor-cli caldav-publish of 1,000 anniversaries against a Radicale of its own on
# 127.0.0.1: the first publish into an empty calendar (each run a new calendar), an unchanged
# re-publish, and a re-publish with one entry changed; prints a Markdown table (medians) with
# the requests each kind of run sends and the program's peak memory.
# Usage: bench/dav_publish.sh [BUILD_DIR] [ENTRIES] [RUNS]   (needs radicale, python3-caldav)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
entries=${2:-1000}
runs=${3:-5}
cli=$build/cli/gedenkor-cli
gen=$build/bench/gedenkor-gendata
python=/usr/bin/python3
here=$root/tests/dav
. "$root/tests/e2e/testlib.sh"
. "$here/davlib.sh"

"$gen" "$entries" "$work/data" || fatal "gedenkor-gendata failed"
data=$work/data/GEDENKOR.DAT
start_radicale

# timed FILE ARGS...: runs the cli, appends its wall time and its CPU time (user + system),
# in seconds, to FILE.
timed() {
    local file=$1
    shift
    /usr/bin/time -o "$work/time" -f "%e %U %S" "$cli" "$@" >"$work/out" 2>"$work/err" ||
        fatal "$* failed: $(cat "$work/err")"
    awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$work/time" >>"$file"
}
# median FILE COLUMN
median() { awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ a[NR] = $1 } END { printf "%.2f", (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
requests_all() { grep -c "\] [A-Z]* request for" "$work/radicale/log"; }

for i in $(seq "$runs"); do
    dav mkcalendar "kal$i" || fatal "mkcalendar failed"
    timed "$work/first" caldav-publish "$base/$user/kal$i/" --file "$data" --netrc-file "$netrc"
done
first_summary=$(cat "$work/out")
r0=$(requests_all)
timed "$work/again" caldav-publish "$base/$user/kal1/" --file "$data" --netrc-file "$netrc"
again_requests=$(($(requests_all) - r0))
for i in $(seq 2 "$runs"); do
    timed "$work/again" caldav-publish "$base/$user/kal1/" --file "$data" --netrc-file "$netrc"
done
again_summary=$(cat "$work/out")
# One entry changed (its days ahead), alternately, so that every run has one change to send.
cp "$data" "$work/changed.dat"
for i in $(seq "$runs"); do
    ahead=$((i % 2 + 20))
    sed -i "1s/;[0-9]*;\([0-9]*\)\r\$/;$ahead;\1\r/" "$work/changed.dat"
    timed "$work/one" caldav-publish "$base/$user/kal1/" --file "$work/changed.dat" --netrc-file "$netrc"
done
one_summary=$(cat "$work/out")
rss=$(/usr/bin/time -f %M "$cli" caldav-publish "$base/$user/kal1/" --file "$work/changed.dat" \
    --netrc-file "$netrc" 2>&1 >/dev/null | tail -1)

row() { echo "| $1 | $(median "$2" 1) s | $(median "$2" 2) s | $3 |"; }
echo "| $entries entries, $runs runs each | median wall time | median CPU of gedenkor-cli | last summary |"
echo "|---|---:|---:|---|"
row "first publish (empty calendar)" "$work/first" "$first_summary"
row "unchanged re-publish ($again_requests requests, none a PUT or DELETE)" "$work/again" "$again_summary"
row "one entry changed" "$work/one" "$one_summary"
echo
put=$(grep "PUT response status" "$work/radicale/log" | sed 's/.* in \([0-9.]*\) seconds.*/\1/' | sort -g |
    awk '{ a[NR] = $1 } END { printf "median %.1f ms, slowest %.1f ms", 1000 * a[int((NR + 1) / 2)], 1000 * a[NR] }')
echo "Radicale's own time per PUT (its log): $put."
echo "Peak RSS of a re-publish: $rss KiB. Radicale $(radicale --version 2>/dev/null), $(curl --version | head -1 | cut -d' ' -f1-2), $(nproc) cores."
