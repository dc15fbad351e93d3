#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# What one run may spend on servers: everything it reads is bounded together (a server that
# pads every answer with XML comments is stopped at 320 MiB), and the whole run is bounded in
# time (a server that trickles cannot hold it for long; GEDENKOR_DAV_RUN_SECONDS shortens the
# users' 600 s here). Status 1, one German line naming the limit, the same for a dry run, and
# the data file as it was.
set -u
cli=$1
python=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/testlib.sh"
. "$here/davlib.sh"

data=$work/GEDENKOR.DAT
printf 'Muster;Otto;Geburtstag;29;02;1960;3;1\r\n' >"$data"
cp "$data" "$work/data.before"
printf 'machine 127.0.0.1 login u password p\n' >"$work/netrc"
chmod 600 "$work/netrc"

for wrong in 0 86401 x 1.5; do
    GEDENKOR_DAV_RUN_SECONDS=$wrong run 1 "$cli" import-carddav "http://127.0.0.1:1/a/" --file "$data"
    grep -qx "gedenkor-cli: GEDENKOR_DAV_RUN_SECONDS muss eine Zahl von Sekunden zwischen 1 und 86400 sein, nicht \"$wrong\"." \
        "$work/err" || fail "seam value $wrong: $(cat "$work/err")"
done

# --- everything read, XML included ----------------------------------------------------------
start_helper dav padded "$work/dav.log"
padded=$helper_port
for row in "import-carddav book --dry-run" "import-carddav book" "caldav-publish cal --dry-run"; do
    read -r verb collection dry <<<"$row"
    : >"$work/dav.log"
    run 1 "$cli" "$verb" "http://127.0.0.1:$padded/u/$collection/" --file "$data" --netrc-file "$work/netrc" $dry
    one_line "padded answers ($row)"
    grep -q "ergeben mehr als 320 MiB an Antworten (alles, was der Server schickt, XML eingeschlossen)" "$work/err" ||
        fail "padded answers ($row): $(head -c 400 "$work/err")"
    # 320 MiB are 22 answers of 15 MB: the run stops there, not after all 25.
    reports=$(grep -c '^REPORT ' "$work/dav.log")
    [ "$reports" -le 23 ] || fail "padded answers ($row): $reports multiget answers read"
    cmp -s "$data" "$work/data.before" || fail "padded answers ($row): the data file changed"
done
stop_helper

# --- the whole run in time ------------------------------------------------------------------
export GEDENKOR_DAV_RUN_SECONDS=2
start_helper serve trickle
trickle=$helper_port
timed_run() {
    local name=$1
    shift
    (
        start=$SECONDS
        "$cli" "$@" --file "$data" --netrc-file "$work/netrc" >"$work/$name.out" 2>"$work/$name.err"
        echo "$? $((SECONDS - start))" >"$work/$name.status"
    ) &
    runs+=($!)
}
runs=()
timed_run publish caldav-publish "http://127.0.0.1:$trickle/k/"
timed_run publish-dry caldav-publish "http://127.0.0.1:$trickle/k/" --dry-run
timed_run import import-carddav "http://127.0.0.1:$trickle/a/"
timed_run import-dry import-carddav "http://127.0.0.1:$trickle/a/" --dry-run
wait "${runs[@]}"
for name in publish publish-dry import import-dry; do
    read -r status took <"$work/$name.status"
    [ "$status" = 1 ] || fail "$name: status $status, expected 1"
    [ "$(wc -l <"$work/$name.err")" = 1 ] &&
        grep -qx "gedenkor-cli: Die Zeitgrenze des Laufs (2 s für alle Gespräche mit Servern) ist erreicht: das Gespräch mit \"127.0.0.1:$trickle\" wird abgebrochen." \
            "$work/$name.err" || fail "$name: $(cat "$work/$name.err")"
    [ "$took" -le 6 ] || fail "$name: gave up after $took s, expected about 2"
done
cmp -s "$data" "$work/data.before" || fail "the data file changed"
passed dav_bounds
