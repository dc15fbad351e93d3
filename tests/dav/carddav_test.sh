#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# gedenkor-cli import-carddav against a real Radicale: the cards of an address book (vCard 3.0,
# 4.0, 2.1 quoted-printable, a yearless birthday, a wedding day, a name code page 850 cannot
# hold) are imported exactly as import-vcard imports the same cards from a file, and a second
# import adds nothing.
set -u
cli=$1
python=$2
here=$(cd "$(dirname "$0")" && pwd)
cards=$here/../data/carddav
. "$here/../e2e/testlib.sh"
. "$here/davlib.sh"

start_radicale
dav mkaddressbook kontakte || fatal "the client could not create the address book"
url=$base/$user/kontakte/
for f in "$cards"/*.vcf; do
    dav put "kontakte/$(basename "$f")" "$f" || fatal "the client could not upload $(basename "$f")"
done
# What the server holds now (it may have rewritten the cards), in the order of their names:
# the file import-vcard gets to compare with.
for f in $(cd "$cards" && LC_ALL=C ls *.vcf); do dav get "kontakte/$f"; done >"$work/served.vcf"

data=$work/GEDENKOR.DAT
printf 'Muster;Erika;Geburtstag;12;8;1964;9;9\r\n' >"$data"
cp "$data" "$work/data.before"
cp "$data" "$work/file.dat"

# --- the dry run, then the import: output, refusals and file as import-vcard's ------------
run 0 "$cli" import-vcard "$work/served.vcf" --file "$work/file.dat" --dry-run
mv "$work/out" "$work/file.out" && mv "$work/err" "$work/file.err"
run 0 "$cli" import-carddav "$url" --file "$data" --netrc-file "$netrc" --dry-run
cmp -s "$work/out" "$work/file.out" || fail "dry run: $(diff "$work/out" "$work/file.out")"
cmp -s "$work/err" "$work/file.err" || fail "dry run refusals: $(diff "$work/err" "$work/file.err")"
cmp -s "$data" "$work/data.before" || fail "a dry run changed the data file"

run 0 "$cli" import-vcard "$work/served.vcf" --file "$work/file.dat"
mv "$work/out" "$work/file.out" && mv "$work/err" "$work/file.err"
run 0 "$cli" import-carddav "$url" --file "$data" --netrc-file "$netrc"
cmp -s "$work/out" "$work/file.out" || fail "import: $(diff "$work/out" "$work/file.out")"
cmp -s "$work/err" "$work/file.err" || fail "import refusals: $(diff "$work/err" "$work/file.err")"
cmp -s "$data" "$work/file.dat" || fail "the data files differ: $(diff "$data" "$work/file.dat")"
grep -q "1 schon vorhanden" "$work/out" || fail "Erika is already in the file: $(cat "$work/out")"

# What the fixtures are there for.
grep -q $'^Schmidt;Anna;Hochzeitstag;20;06;2015;' "$data" || fail "the wedding day is missing: $(cat "$data")"
grep -q $'^Beispiel;Otto;Geburtstag;05;03;;' "$data" || fail "the yearless birthday is missing: $(cat "$data")"
grep -q $'abgelehnt: \xc5\x81ukasz Nowak (Geburtstag): "\xc5\x81" gibt es in Codepage 850 nicht' "$work/err" ||
    fail "the name code page 850 cannot hold is not refused: $(cat "$work/err")"
grep -q $'^M\x81ller;J\x94rg;Geburtstag;04;05;1970;' "$data" || fail "the vCard 2.1 name is missing: $(cat "$data")"
grep -q "Ohne" "$data" && fail "a card without dates gave an entry"
grep -q "=C3" "$data" && fail "quoted-printable text reached the data file: $(cat "$data")"

# --- a second import adds nothing --------------------------------------------------------
cp "$data" "$work/data.first"
run 0 "$cli" import-carddav "$url" --file "$data" --netrc-file "$netrc"
grep -q "^0 hinzugefügt, " "$work/out" || fail "second import: $(cat "$work/out")"
cmp -s "$data" "$work/data.first" || fail "the second import changed the data file"

# --- an empty address book, and a calendar where an address book belongs -----------------
dav mkaddressbook leer
cp "$data" "$work/data.first"
run 1 "$cli" import-carddav "$base/$user/leer/" --file "$data" --netrc-file "$netrc"
one_line "empty address book"
grep -q "steht keine vCard" "$work/err" || fail "empty address book: $(cat "$work/err")"
dav mkcalendar termine
run 1 "$cli" import-carddav "$base/$user/termine/" --file "$data" --netrc-file "$netrc"
one_line "a calendar"
grep -q "kein Adressbuch" "$work/err" || fail "a calendar as address book: $(cat "$work/err")"
run 1 "$cli" caldav-publish "$url" --file "$data" --netrc-file "$netrc"
grep -q "kein Kalender" "$work/err" || fail "an address book as calendar: $(cat "$work/err")"
cmp -s "$data" "$work/data.first" || fail "a refused import changed the data file"

# --- a date changed on the phone: named, not doubled; taken with --update, keeping the days
# ahead and back; where the list holds two such entries, none is changed and both are named.
dav mkaddressbook telefon || fatal "the client could not create the second address book"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:anna\r\nN:Beispiel;Anna;;;\r\nFN:Anna Beispiel\r\nBDAY:1960-03-15\r\nEND:VCARD\r\n' >"$work/anna.vcf"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:otto\r\nN:Muster;Otto;;;\r\nFN:Otto Muster\r\nitem1.X-ABDATE:2005-09-01\r\nitem1.X-ABLabel:_$!<Anniversary>!$_\r\nEND:VCARD\r\n' >"$work/otto.vcf"
dav put telefon/anna.vcf "$work/anna.vcf" && dav put telefon/otto.vcf "$work/otto.vcf" || fatal "upload to telefon"
phone=$base/$user/telefon/
changed=$work/changed.dat
printf 'Beispiel;Anna;Geburtstag;14;03;1960;7;2\r\nMuster;Otto;Hochzeitstag;15;06;1990;3;1\r\nMuster;Otto;Hochzeitstag;20;06;1990;3;1\r\n' >"$changed"
cp "$changed" "$work/changed.before"
anna='Anna Beispiel, Geburtstag: im Adressbuch 15.03.1960, in der Liste 14.03.1960'
otto='Otto Muster, Hochzeitstag: im Adressbuch 01.09.2005, in der Liste 15.06.1990 und 20.06.1990 – nicht geändert, die Liste hat mehrere solche Einträge'
run 0 "$cli" import-carddav "$phone" --file "$changed" --netrc-file "$netrc"
printf '%s\n' "$anna – nicht geändert" "$otto" \
    '0 hinzugefügt, 0 schon vorhanden, 0 abgelehnt, 2 mit anderem Datum nicht geändert (--update ändert sie).' >"$work/want"
cmp -s "$work/out" "$work/want" || fail "changed dates: $(diff "$work/out" "$work/want")"
cmp -s "$changed" "$work/changed.before" || fail "an import without --update changed a date"
run 0 "$cli" import-carddav "$phone" --file "$changed" --netrc-file "$netrc" --update --dry-run
printf '%s\n' "$anna – würde geändert" "$otto" \
    'Probelauf: 0 würden hinzugefügt, 0 schon vorhanden, 0 abgelehnt, 1 würde geändert, 1 mit anderem Datum nicht geändert.' >"$work/want"
cmp -s "$work/out" "$work/want" || fail "--update --dry-run: $(diff "$work/out" "$work/want")"
cmp -s "$changed" "$work/changed.before" || fail "--update --dry-run changed the data file"
for f in anna otto; do dav get "telefon/$f.vcf"; done >"$work/phone.vcf"
cp "$changed" "$work/changed.file"
run 0 "$cli" import-vcard "$work/phone.vcf" --file "$work/changed.file" --update
mv "$work/out" "$work/file.out" && mv "$work/err" "$work/file.err"
run 0 "$cli" import-carddav "$phone" --file "$changed" --netrc-file "$netrc" --update
grep -qx "$anna – geändert" "$work/out" && grep -qx "$otto" "$work/out" || fail "--update: $(cat "$work/out")"
printf 'Beispiel;Anna;Geburtstag;15;03;1960;7;2\r\nMuster;Otto;Hochzeitstag;15;06;1990;3;1\r\nMuster;Otto;Hochzeitstag;20;06;1990;3;1\r\n' >"$work/want"
cmp -s "$changed" "$work/want" || fail "data file after --update: $(cat "$changed")"
cmp -s "$work/out" "$work/file.out" && cmp -s "$work/err" "$work/file.err" && cmp -s "$changed" "$work/changed.file" ||
    fail "import-carddav --update and import-vcard --update of the same cards differ: $(diff "$work/out" "$work/file.out")"

# A stdout that cannot take the summary once the file is written: the import stands, status
# 0, and stderr says that the summary was lost and that the import is done.
printf 'Muster;Erika;Geburtstag;12;8;1964;9;9\r\n' >"$work/full.dat"
"$cli" import-carddav "$url" --file "$work/full.dat" --netrc-file "$netrc" >/dev/full 2>"$work/err"
status=$?
[ $status = 0 ] || fail "import-carddav with a full stdout exited $status: $(cat "$work/err")"
grep -q "Schreibfehler auf der Standardausgabe" "$work/err" && grep -q "trotzdem abgeschlossen" "$work/err" ||
    fail "import-carddav with a full stdout: $(cat "$work/err")"
grep -q '^Schmidt;Anna;Hochzeitstag;20;06;2015;' "$work/full.dat" || fail "import-carddav with a full stdout did not import"

passed carddav
