#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Servers that never answer: one that takes the connection and stays silent (each verb gives
# up after the whole request's time), and one whose connection queue is full (the connection
# is given up after its own time). One German line each, status 1, the data file as it was.
# The third argument chooses the limits: "short" (the default), GEDENKOR_DAV_CONNECT_SECONDS
# and GEDENKOR_DAV_REQUEST_SECONDS shorten them to 2 s and 3 s, and the seam's refusal of a
# wrong value is tried too; "users" the users' (10 s to connect, 60 s a request), with no
# seam set, under libfaketime running the program's clocks 30 times as fast (curl's clock and
# its poll both go through it), so that the 60 s pass in 2 s; "real" the users' limits
# waited out on the real clock.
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
# How many times as fast the program's clock runs as the real one.
speed=1
if [ "$length" = real ] || [ "$length" = users ]; then
    unset GEDENKOR_DAV_CONNECT_SECONDS GEDENKOR_DAV_REQUEST_SECONDS
    connect=10 request=60
    [ "$length" = users ] && speed=30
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
        start=$(now_ms)
        if [ "$speed" = 1 ]; then
            "$cli" "$@" --file "$data" >"$work/$name.out" 2>"$work/$name.err"
        else
            LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 FAKETIME="+0 x$speed" \
                "$cli" "$@" --file "$data" >"$work/$name.out" 2>"$work/$name.err"
        fi
        echo "$? $(($(now_ms) - start))" >"$work/$name.status"
    ) &
    runs+=($!)
}
runs=()
timed_run publish caldav-publish "http://127.0.0.1:$silent/k/"
timed_run import import-carddav "http://127.0.0.1:$silent/a/"
timed_run connect caldav-publish "http://127.0.0.1:$full/k/"
wait "${runs[@]}"
# check NAME LOW HIGH SAID: status 1, one line about the time-out that names the limit that
# ran out (SAID), given up after LOW to HIGH s of the program's clock (the real milliseconds
# times the speed).
check() {
    read -r status took_ms <"$work/$1.status"
    local took=$((took_ms * speed / 1000)) high=$3
    # A sped-up clock also runs while the program starts: up to 5 real seconds more.
    [ "$speed" = 1 ] || high=$((high + 5 * speed))
    [ "$status" = 1 ] || fail "$1: status $status, expected 1"
    [ "$(wc -l <"$work/$1.err")" = 1 ] &&
        grep -qx "gedenkor-cli: Zeitüberschreitung bei \"127.0.0.1:[0-9]*\": $4" "$work/$1.err" ||
        fail "$1: $(cat "$work/$1.err")"
    [ "$took" -ge "$2" ] && [ "$took" -le "$high" ] ||
        fail "$1: gave up after $took s (${took_ms} ms at $speed times the speed), expected $2 to $high"
}
check publish $((request - 1)) $((request * 3 / 2 + 5)) "die Anfrage blieb $request s ohne Antwort."
check import $((request - 1)) $((request * 3 / 2 + 5)) "die Anfrage blieb $request s ohne Antwort."
check connect $((connect - 1)) $((connect * 3 + 5)) "die Verbindung kam in $connect s nicht zustande."
cmp -s "$data" "$work/data.before" || fail "the data file changed"
passed dav_timeout
