#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Servers that never answer: one that takes the connection and stays silent (each verb gives
# up after the whole request's time), and one whose connection queue is full (the connection
# is given up after its own time). One German line each, status 1, the data file as it was.
# With a third argument "real" the limits are the users' (10 s to connect, 60 s a request);
# without, GEDENKOR_DAV_CONNECT_SECONDS and GEDENKOR_DAV_REQUEST_SECONDS shorten them to 2 s
# and 3 s, and the seam's refusal of a wrong value is tried too.
set -u
cli=$1
python=$2
length=${3:-short}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/testlib.sh"
. "$here/davlib.sh"

data=$work/GEDENKOR.DAT
printf 'Muster;Otto;Geburtstag;29;02;1960;3;1\r\n' >"$data"
cp "$data" "$work/data.before"
if [ "$length" = real ]; then
    unset GEDENKOR_DAV_CONNECT_SECONDS GEDENKOR_DAV_REQUEST_SECONDS
    connect=10 request=60
else
    connect=2 request=3
    for wrong in 0 3601 x 1.5 -1; do
        GEDENKOR_DAV_REQUEST_SECONDS=$wrong run 1 "$cli" caldav-publish "http://127.0.0.1:1/k/" --file "$data"
        grep -qx "gedenkor-cli: GEDENKOR_DAV_REQUEST_SECONDS muss eine Zahl von Sekunden zwischen 1 und 3600 sein, nicht \"$wrong\"." \
            "$work/err" || fail "seam value $wrong: $(cat "$work/err")"
    done
    export GEDENKOR_DAV_CONNECT_SECONDS=$connect GEDENKOR_DAV_REQUEST_SECONDS=$request
fi
start_helper serve silent
silent=$helper_port
start_helper serve no-accept
full=$helper_port

# All at once: the test takes one time-out, not three.
# timed_run NAME VERB URL: in the background, its status and seconds in NAME.status.
timed_run() {
    local name=$1
    shift
    (
        start=$SECONDS
        "$cli" "$@" --file "$data" >"$work/$name.out" 2>"$work/$name.err"
        echo "$? $((SECONDS - start))" >"$work/$name.status"
    ) &
    runs+=($!)
}
runs=()
timed_run publish caldav-publish "http://127.0.0.1:$silent/k/"
timed_run import import-carddav "http://127.0.0.1:$silent/a/"
timed_run connect caldav-publish "http://127.0.0.1:$full/k/"
wait "${runs[@]}"
# check NAME LOW HIGH: status 1, one line about the time-out, given up after LOW to HIGH s.
check() {
    read -r status took <"$work/$1.status"
    [ "$status" = 1 ] || fail "$1: status $status, expected 1"
    [ "$(wc -l <"$work/$1.err")" = 1 ] &&
        grep -q "^gedenkor-cli: Zeitüberschreitung .*keine Antwort in $connect s (Verbindung) oder $request s (Anfrage)" \
            "$work/$1.err" || fail "$1: $(cat "$work/$1.err")"
    [ "$took" -ge "$2" ] && [ "$took" -le "$3" ] || fail "$1: gave up after $took s, expected $2 to $3"
}
check publish $((request - 1)) $((request * 3 / 2 + 5))
check import $((request - 1)) $((request * 3 / 2 + 5))
check connect $((connect - 1)) $((connect * 3 + 5))
cmp -s "$data" "$work/data.before" || fail "the data file changed"
passed dav_timeout
