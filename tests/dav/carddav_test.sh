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

passed carddav
