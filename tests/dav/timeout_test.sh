#!/bin/bash
# A server that takes the connection and never answers: each verb gives up after the whole
# request's time (60 s) with one German line, status 1, and the data file as it was.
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
# Both at once: the test takes one time-out, not two.
"$cli" caldav-publish "http://127.0.0.1:$helper_port/k/" --file "$data" >"$work/p.out" 2>"$work/p.err" &
publish=$!
started=$SECONDS
"$cli" import-carddav "http://127.0.0.1:$helper_port/a/" --file "$data" >"$work/i.out" 2>"$work/i.err"
status_import=$?
wait "$publish"
status_publish=$?
took=$((SECONDS - started))
for v in p i; do
    [ "$(wc -l <"$work/$v.err")" = 1 ] && grep -q "^gedenkor-cli: Zeitüberschreitung" "$work/$v.err" ||
        fail "$v: $(cat "$work/$v.err")"
done
[ "$status_publish" = 1 ] && [ "$status_import" = 1 ] || fail "status $status_publish / $status_import, expected 1"
[ "$took" -ge 55 ] && [ "$took" -le 90 ] || fail "gave up after $took s, expected about 60"
cmp -s "$data" "$work/data.before" || fail "the data file changed"
passed dav_timeout
