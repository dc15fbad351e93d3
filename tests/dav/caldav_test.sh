#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# gedenkor-cli caldav-publish against a real Radicale: what an independent client reads back
# agrees with the check, a second run sends nothing, one change of each kind sends exactly that,
# other events survive, and a resource changed by someone else is handled (the 412 road).
set -u
cli=$1
python=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/testlib.sh"
. "$here/davlib.sh"

start_radicale
dav mkcalendar jahrestage || fatal "the client could not create the calendar"
url=$base/$user/jahrestage/

# 29 February, 31 April (runs over into May), a yearless entry, CP850 names, one line the
# check never reports.
data=$work/GEDENKOR.DAT
printf '%s\r\n' 'Muster;Erika;Geburtstag;12;08;1964;7;2' 'Muster;Otto;;29;02;1960;3;1' \
    $'M\x81ller;J\x94rg;Hochzeitstag;31;04;1990;0;1' 'Beispiel;Anna;Namenstag;31;12;;3;1' \
    'Kaputt;Tag;Geburtstag;00;05;1960;3;1' >"$data"
cp "$data" "$work/data.before"
writes() { echo $(($(requests PUT) + $(requests DELETE))); }

# --- a dry run changes nothing and says what would change --------------------------------
run 0 "$cli" caldav-publish "$url" --file "$data" --netrc-file "$netrc" --dry-run
[ "$(tail -n 1 "$work/out")" = "Probelauf: 4 neu, 0 geändert, 0 gelöscht, 0 unverändert." ] ||
    fail "dry run summary: $(cat "$work/out")"
grep -qx "neu: Hochzeitstag: Jörg Müller" "$work/out" || fail "dry run does not name the new events: $(cat "$work/out")"
[ "$(writes)" = 0 ] || fail "a dry run wrote to the server"

# --- first publish: read back by the client, expanded, held against the check -------------
run 0 "$cli" caldav-publish "$url" --file "$data" --netrc-file "$netrc"
[ "$(cat "$work/out")" = "4 neu, 0 geändert, 0 gelöscht, 0 unverändert." ] || fail "first publish: $(cat "$work/out")"
grep -q "Zeile 5 übersprungen" "$work/err" || fail "the skipped line is not named: $(cat "$work/err")"
[ "$(requests PUT)" = 4 ] || fail "first publish: $(requests PUT) PUTs, expected 4"
dav events jahrestage "$work/read.ics" || fail "the client could not read the calendar"
"$python" "$here/../e2e/ics_reader.py" "$cli" "$data" "$work/read.ics" 2024 2025 2100 >"$work/reader" 2>&1 ||
    fail "calendar on the server and check disagree: $(cat "$work/reader")"
for f in "$work"/radicale/storage/collection-root/$user/jahrestage/*.ics; do
    name=$(basename "$f" .ics)
    grep -q "^UID:$name" "$f" || fail "resource $name is not named after its UID"
done

# A foreign event, put there by the client; its UID is not one of ours.
printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Telefon//DE\r\nBEGIN:VEVENT\r\nUID:zahnarzt-1@example.org\r\nDTSTAMP:20240101T090000Z\r\nDTSTART:20240301T090000Z\r\nSUMMARY:Zahnarzt\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' >"$work/foreign.ics"
dav put jahrestage/zahnarzt.ics "$work/foreign.ics" || fail "the client could not put its event"
dav get jahrestage/zahnarzt.ics >"$work/foreign.before"
# Another one under a name of our form: the UID inside decides, so it is not ours either.
lookalike=0123456789abcdef0123456789abcdef@gedenkor.ics
sed 's/zahnarzt-1@example.org/friseur-2@example.org/; s/Zahnarzt/Friseur/' "$work/foreign.ics" >"$work/lookalike.ics"
dav put "jahrestage/$lookalike" "$work/lookalike.ics" || fail "the client could not put its second event"
dav get "jahrestage/$lookalike" >"$work/lookalike.before"

# --- unchanged file: nothing sent -------------------------------------------------------
before=$(writes)
run 0 "$cli" caldav-publish "$url" --file "$data" --netrc-file "$netrc"
[ "$(cat "$work/out")" = "0 neu, 0 geändert, 0 gelöscht, 4 unverändert." ] || fail "second publish: $(cat "$work/out")"
[ "$(writes)" = "$before" ] || fail "an unchanged file sent $(($(writes) - before)) PUT/DELETE"
# The credentials of ~/.netrc serve as well as --netrc-file.
cp "$netrc" "$HOME/.netrc"
run 0 "$cli" caldav-publish "$url" --file "$data"
[ "$(cat "$work/out")" = "0 neu, 0 geändert, 0 gelöscht, 4 unverändert." ] || fail "with ~/.netrc: $(cat "$work/out") $(cat "$work/err")"
rm "$HOME/.netrc"

# --- one changed (DaysAhead), one removed, one added: exactly one write each ---------------
printf '%s\r\n' 'Muster;Erika;Geburtstag;12;08;1964;3;2' 'Muster;Otto;;29;02;1960;3;1' \
    $'M\x81ller;J\x94rg;Hochzeitstag;31;04;1990;0;1' 'Neu;Nina;Geburtstag;01;01;2001;5;1' >"$work/edited.dat"
puts=$(requests PUT) deletes=$(requests DELETE)
run 0 "$cli" caldav-publish "$url" --file "$work/edited.dat" --netrc-file "$netrc" --dry-run
printf '%s\n' "neu: Geburtstag: Nina Neu" "geändert: Geburtstag: Erika Muster" "gelöscht: Namenstag: Anna Beispiel" \
    "Probelauf: 1 neu, 1 geändert, 1 gelöscht, 2 unverändert." >"$work/want"
cmp -s "$work/out" "$work/want" || fail "dry run of the changes: $(cat "$work/out")"
run 0 "$cli" caldav-publish "$url" --file "$work/edited.dat" --netrc-file "$netrc"
[ "$(cat "$work/out")" = "1 neu, 1 geändert, 1 gelöscht, 2 unverändert." ] || fail "changes: $(cat "$work/out")"
[ "$(($(requests PUT) - puts))" = 2 ] || fail "changes: $(($(requests PUT) - puts)) PUTs, expected 2"
[ "$(($(requests DELETE) - deletes))" = 1 ] || fail "changes: $(($(requests DELETE) - deletes)) DELETEs, expected 1"
dav events jahrestage "$work/read.ics"
grep -q "^SUMMARY:Zahnarzt" "$work/read.ics" || fail "the foreign event is gone"
grep -v '^SUMMARY:Zahnarzt' "$work/read.ics" >/dev/null
dav get jahrestage/zahnarzt.ics >"$work/foreign.after"
cmp -s "$work/foreign.before" "$work/foreign.after" || fail "the foreign event was changed"

# --- someone edits one of our events between two runs: the next run puts it right ---------
ours=$(basename "$(grep -l "Erika" "$work"/radicale/storage/collection-root/$user/jahrestage/*.ics)")
dav edit "jahrestage/$ours" || fail "the client could not edit $ours"
run 0 "$cli" caldav-publish "$url" --file "$work/edited.dat" --netrc-file "$netrc"
[ "$(cat "$work/out")" = "0 neu, 1 geändert, 0 gelöscht, 3 unverändert." ] || fail "after an edit: $(cat "$work/out")"

# A reminder dismissed on a phone or in Thunderbird is their bookkeeping, not a change.
dav acknowledge "jahrestage/$ours" || fail "the client could not acknowledge the reminder of $ours"
dav get "jahrestage/$ours" >"$work/acked.before"
before=$(writes)
run 0 "$cli" caldav-publish "$url" --file "$work/edited.dat" --netrc-file "$netrc"
[ "$(cat "$work/out")" = "0 neu, 0 geändert, 0 gelöscht, 4 unverändert." ] || fail "after a dismissal: $(cat "$work/out")"
[ "$(writes)" = "$before" ] || fail "a dismissed reminder was written over"

# --- changed while the run is under way: the write meets 412, the run reads it again -------
# The proxy changes the resource on Radicale just before our conditional PUT reaches it.
start_helper proxy "$radicale_port" conflict-once
printf '%s\r\n' 'Muster;Erika;Geburtstag;12;08;1964;9;2' 'Muster;Otto;;29;02;1960;3;1' \
    $'M\x81ller;J\x94rg;Hochzeitstag;31;04;1990;0;1' 'Neu;Nina;Geburtstag;01;01;2001;5;1' >"$work/edited2.dat"
run 0 "$cli" caldav-publish "http://127.0.0.1:$helper_port/$user/jahrestage/" --file "$work/edited2.dat" \
    --netrc-file "$netrc"
[ "$(cat "$work/out")" = "0 neu, 1 geändert, 0 gelöscht, 3 unverändert." ] || fail "412 once: $(cat "$work/out") $(cat "$work/err")"
grep -q "412 Precondition Failed" "$work/radicale/log" || fail "412 once: the write never met a 412"
stop_helper
run 0 "$cli" caldav-publish "$url" --file "$work/edited2.dat" --netrc-file "$netrc"
[ "$(cat "$work/out")" = "0 neu, 0 geändert, 0 gelöscht, 4 unverändert." ] || fail "after 412 once: $(cat "$work/out")"

# Changed again after the second reading too: give up with a message, a later run repairs.
start_helper proxy "$radicale_port" conflict-always
run 1 "$cli" caldav-publish "http://127.0.0.1:$helper_port/$user/jahrestage/" --file "$data" --netrc-file "$netrc"
one_line "412 twice"
grep -q "noch einmal aufrufen" "$work/err" || fail "412 twice: $(cat "$work/err")"
stop_helper
run 0 "$cli" caldav-publish "$url" --file "$data" --netrc-file "$netrc"
grep -q "unverändert.$" "$work/out" || fail "repair after 412 twice: $(cat "$work/out")"
run 0 "$cli" caldav-publish "$url" --file "$data" --netrc-file "$netrc"
[ "$(cat "$work/out")" = "0 neu, 0 geändert, 0 gelöscht, 4 unverändert." ] || fail "after repair: $(cat "$work/out")"
dav get jahrestage/zahnarzt.ics >"$work/foreign.after"
cmp -s "$work/foreign.before" "$work/foreign.after" || fail "the foreign event was changed"

dav get "jahrestage/$lookalike" >"$work/lookalike.after"
cmp -s "$work/lookalike.before" "$work/lookalike.after" || fail "the foreign event under a name of our form was changed"
cmp -s "$data" "$work/data.before" || fail "publishing changed the data file"
passed caldav
