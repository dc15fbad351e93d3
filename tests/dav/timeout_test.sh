#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Servers that never answer: one that takes the connection and stays silent (each verb gives
# up after the whole request's time, 60 s), and one whose connection queue is full (the
# connection is given up after 10 s). One German line each, status 1, the data file as it was.
set -u
cli=$1
python=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/testlib.sh"
. "$here/davlib.sh"

data=$work/GEDENKOR.DAT
printf 'Muster;Otto;Geburtstag;29;02;1960;3;1\r\n' >"$data"
cp "$data" "$work/data.before"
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
    [ "$(wc -l <"$work/$1.err")" = 1 ] && grep -q "^gedenkor-cli: Zeitüberschreitung" "$work/$1.err" ||
        fail "$1: $(cat "$work/$1.err")"
    [ "$took" -ge "$2" ] && [ "$took" -le "$3" ] || fail "$1: gave up after $took s, expected $2 to $3"
}
check publish 55 90
check import 55 90
check connect 9 30
cmp -s "$data" "$work/data.before" || fail "the data file changed"
passed dav_timeout
