#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# gedenkor-cli export-ics and import-vcard as a user runs them: the export read by an
# independent reader and held against the check, the import of address-book files, and
# failed writes that must leave the old files whole.
set -u
cli=$1
python=$2
here=$(cd "$(dirname "$0")" && pwd)
vcards=$here/../data/vcard
. "$here/testlib.sh"

# Runs the cli with a file size limit of 1 KiB, so that writing more fails.
run_limited() {
    (trap '' XFSZ; ulimit -f 1; exec "$@") >"$work/out" 2>"$work/err"
}

# What several cases read: a list of every kind of line for the export, a list of 40
# entries, and the list the import road starts from.
printf '%s\r\n' 'Muster;Erika;Geburtstag;12;08;1964;7;2' 'Muster;Otto;;29;02;1960;3;1' \
    $'M\x81ller;J\x94rg;Hochzeitstag;31;04;1990;0;1' 'Beispiel;Anna;Namenstag;31;12;;3;1' \
    $'Neu;Jahr;Firmen-Jubil\x84um;01;01;2000;14;1' 'Kaputt;Tag;Geburtstag;00;05;1960;3;1' \
    'Kaputt;Monat;Geburtstag;05;13;1960;3;1' >"$work/export.dat"
for i in $(seq 1 40); do printf 'Name%02d;Vorname;Geburtstag;%02d;03;1970;3;1\r\n' "$i" "$((i % 28 + 1))"; done >"$work/big.dat"
mkdir "$work/imp"
data=$work/imp/GEDENKOR.DAT
# import_start: the list the import road starts from, kept in $work/before as well.
import_start() {
    printf 'Muster;Erika;Geburtstag;12;8;1970;9;9\r\n' >"$data"
    cp "$data" "$work/before"
}
import_start

# --- export-ics -------------------------------------------------------------------------
# The sample export: five events, two lines skipped and named; read back it agrees with the check.
sample_export() {
    run 0 "$cli" export-ics --file "$work/export.dat" --output "$work/a.ics"
    grep -q "^5 Termine" "$work/out" || fail "export summary: $(cat "$work/out")"
    [ "$(grep -c 'bersprungen' "$work/err")" = 2 ] || fail "two skipped lines expected on stderr: $(cat "$work/err")"
    grep -q "Zeile 6 .*Kaputt;Tag" "$work/err" || fail "skipped line not named: $(cat "$work/err")"
    "$python" "$here/ics_reader.py" "$cli" "$work/export.dat" "$work/a.ics" 2024 2025 2100 >"$work/reader" 2>&1 ||
        fail "calendar and check disagree: $(cat "$work/reader")"
}
test_case "the sample export: five events, two lines skipped and named, agreeing with the check" sample_export

# Every year from 1 to 9999 and DaysAhead of every size the file can hold: both readers take
# the file, and what a calendar cannot hold (a reminder before 1 January of year 1) is left
# out and named on stderr.
every_year() {
    "$python" -c '
import sys
aheads = ["0", "1", "3", "999", "$7FFFFFFF", "-1", "2147483647", " 7 ", "$10", "715634", "-2147483648", "x"]
days = [(1, 1), (29, 2), (31, 12), (31, 4), (30, 2), (12, 8), (4, 1)]
out = open(sys.argv[1], "wb")
for y in range(1, 10000):
    d, m = days[y % len(days)]
    out.write(("Jahr%04d;Vorname;Geburtstag;%02d;%02d;%04d;%s;1\r\n" % (y, d, m, y, aheads[y % len(aheads)])).encode())
    ' "$work/years.dat"
    run 0 "$cli" export-ics --file "$work/years.dat" --output "$work/years.ics"
    cp "$work/err" "$work/years.err"
    "$python" "$here/ics_reader.py" --every-line "$cli" "$work/years.dat" "$work/years.ics" "$work/years.err" >"$work/reader" 2>&1 ||
        fail "every year: $(tail -5 "$work/reader")"
}
test_case "every year from 1 to 9999 and every DaysAhead: both readers take the file" every_year

# The export streams: 10^5 entries under an address-space cap of 150 MB (the tree of all
# events took 771 MiB for them, 7.9 GB for 10^6) give the whole calendar, to stdout and to
# a file; the generated lines share names, kinds and days, and half of them stand out of
# order, so both ways of counting the UIDs' running numbers are taken.
export_streams() {
    if ldd "$(dirname "$cli")/gedenkor-cli-helper" | grep -q libasan; then
        echo "memory cap skipped: AddressSanitizer reserves more address space than any cap allows"
    else
        "$python" -c '
import sys
out = open(sys.argv[1], "wb")
for i in range(100000):
    k = i if i < 50000 else 149999 - i
    out.write(("Name%03d;Vorname;Geburtstag;%02d;%02d;19%02d;3;1\r\n" % (k % 500, k % 28 + 1, k % 12 + 1, k % 97)).encode())
    ' "$work/many.dat"
        (ulimit -v 150000; exec "$cli" export-ics --file "$work/many.dat") >"$work/many.ics" 2>"$work/err"
        [ $? = 0 ] || fail "export of 10^5 entries under a memory cap: $(head -c 300 "$work/err")"
        [ "$(grep -c '^BEGIN:VEVENT' "$work/many.ics")" = 100000 ] || fail "export under a memory cap: not every event"
        tail -1 "$work/many.ics" | grep -q '^END:VCALENDAR' || fail "export under a memory cap: calendar cut short"
        (ulimit -v 150000; exec "$cli" export-ics --file "$work/many.dat" --output "$work/many2.ics") >"$work/out" 2>"$work/err"
        [ $? = 0 ] || fail "export --output under a memory cap: $(head -c 300 "$work/err")"
        grep -v '^DTSTAMP' "$work/many.ics" >"$work/many.cut"
        grep -v '^DTSTAMP' "$work/many2.ics" | cmp -s - "$work/many.cut" || fail "export --output differs from stdout"
        [ "$(grep '^UID:' "$work/many.ics" | sort -u | wc -l)" = 100000 ] || fail "UIDs not unique under a memory cap"
    fi
}
test_case "the export streams: 10^5 entries under an address-space cap" export_streams

# Without --output the calendar goes to stdout; apart from DTSTAMP every export is the same.
to_stdout() {
    run 0 "$cli" export-ics --file "$work/export.dat" --output "$work/a.ics"
    run 0 "$cli" export-ics --file "$work/export.dat"
    grep -v '^DTSTAMP' "$work/out" >"$work/b.ics.cut"
    grep -v '^DTSTAMP' "$work/a.ics" >"$work/a.ics.cut"
    cmp -s "$work/a.ics.cut" "$work/b.ics.cut" || fail "a second export differs: $(diff "$work/a.ics.cut" "$work/b.ics.cut" | head)"
}
test_case "without --output the calendar goes to stdout; every export the same but DTSTAMP" to_stdout

# A failed write keeps the old calendar file and leaves no temporary file behind.
failed_export() {
    rm -rf "$work/out-dir"
    mkdir "$work/out-dir"
    printf 'alter Kalender\r\n' >"$work/out-dir/alt.ics"
    run_limited "$cli" export-ics --file "$work/big.dat" --output "$work/out-dir/alt.ics"
    [ $? = 1 ] || fail "export under a file size limit should fail with status 1"
    [ "$(cat "$work/out-dir/alt.ics")" = $'alter Kalender\r' ] || fail "failed export changed the old file"
    grep -q "alt.ics.*File too large\|alt.ics.*zu gro" "$work/err" || fail "failed export: no reason given: $(cat "$work/err")"
    [ "$(ls -A "$work/out-dir")" = "alt.ics" ] || fail "failed export left files: $(ls -A "$work/out-dir")"

    run 1 "$cli" export-ics --file "$work/fehlt.dat"
    grep -q "nicht gefunden" "$work/err" || fail "missing data file: $(cat "$work/err")"
    run 2 "$cli" export-ics --datei x
    run 2 "$cli" export-ics --output
}
test_case "a failed write keeps the old calendar file, no temporary file; wrong calls" failed_export

# --- import-vcard -----------------------------------------------------------------------
# Each exporter's file, written by hand after its published format, into an empty data file:
# the file that results, byte for byte.
exporters() {
    for exporter in apple-3.0 google-3.0 evolution-3.0 kaddressbook-3.0 outlook-2.1 android-2.1 thunderbird-4.0; do
        rm -f "$work/imp/exporter.dat"
        run 0 "$cli" import-vcard "$vcards/$exporter.vcf" --file "$work/imp/exporter.dat"
        cmp -s "$work/imp/exporter.dat" "$vcards/$exporter.expected.dat" ||
            fail "$exporter: $(diff <(iconv -f CP850 -t UTF-8 "$work/imp/exporter.dat") <(iconv -f CP850 -t UTF-8 "$vcards/$exporter.expected.dat"))"
    done
}
test_case "each exporter's file into an empty data file: the file that results, byte for byte" exporters

# What an import passes over is counted and named: in the summary, and on stderr one line per card.
passed_over() {
    run 0 "$cli" import-vcard "$vcards/kaddressbook-3.0.vcf" --file "$work/imp/skipped.dat"
    [ "$(cat "$work/err")" = "gedenkor-cli: übergangen: Hans Beispiel: X-KADDRESSBOOK-Einzugsdatum" ] ||
        fail "passed-over property on stderr: $(cat "$work/err")"
    grep -qx '4 hinzugefügt, 1 schon vorhanden, 0 abgelehnt, 1 Datumsangabe übergangen (X-KADDRESSBOOK-Einzugsdatum).' "$work/out" ||
        fail "passed-over property in the summary: $(cat "$work/out")"
}
test_case "what an import passes over is counted and named" passed_over

# A label the kind field cannot hold gives "Jahrestag", and the summary says so.
label_kind() {
    run 0 "$cli" import-vcard "$vcards/google-3.0.vcf" --file "$work/imp/label.dat" --dry-run
    grep -qx 'Zoë Ångström: "Imieniny Świętego" würde als "Jahrestag" übernommen ("Ś", "ę" gibt es in Codepage 850 nicht; mit --translit: "Imieniny Swietego")' "$work/out" ||
        fail "label: $(cat "$work/out")"
}
test_case "a label the kind field cannot hold gives 'Jahrestag', and the summary says so" label_kind

# A date the address book has changed: named, not doubled; --update takes it, keeping the
# entry's days ahead and back; --dry-run --update shows what would change.
import_road() {
    import_start
    run 0 "$cli" import-vcard "$vcards/apple-3.0.vcf" --file "$data" --dry-run
    printf '%s\n' 'Muster;Erika;Hochzeitstag;15;06;1990;3;1' 'Muster;Erika;Kennenlerntag;01;09;2010;3;1' 'Muster;Erika;Jahrestag;24;12;;3;1' \
        'Müller;Jörg;Geburtstag;05;03;;3;1' 'Erika Muster, Geburtstag: im Adressbuch 12.08.1964, in der Liste 12.8.1970 – nicht geändert' \
        'Probelauf: 4 würden hinzugefügt, 0 schon vorhanden, 0 abgelehnt, 1 mit anderem Datum nicht geändert (--update ändert sie).' >"$work/want"
    cmp -s "$work/out" "$work/want" || fail "dry run output: $(diff "$work/out" "$work/want")"
    cmp -s "$data" "$work/before" || fail "dry run changed the data file"

    run 0 "$cli" import-vcard --file "$data" "$vcards/apple-3.0.vcf"
    grep -qx '4 hinzugefügt, 0 schon vorhanden, 0 abgelehnt, 1 mit anderem Datum nicht geändert (--update ändert sie).' "$work/out" ||
        fail "import summary: $(cat "$work/out")"
    printf 'Muster;Erika;Geburtstag;12;8;1970;9;9\r\nMuster;Erika;Hochzeitstag;15;06;1990;3;1\r\nMuster;Erika;Jahrestag;24;12;;3;1\r\nMuster;Erika;Kennenlerntag;01;09;2010;3;1\r\nM\x81ller;J\x94rg;Geburtstag;05;03;;3;1\r\n' >"$work/want"
    cmp -s "$data" "$work/want" || fail "data file after import: $(od -c "$data" | head)"

    cp "$data" "$work/before"
    run 0 "$cli" import-vcard "$vcards/apple-3.0.vcf" --file "$data" --dry-run --update
    printf '%s\n' 'Erika Muster, Geburtstag: im Adressbuch 12.08.1964, in der Liste 12.8.1970 – würde geändert' \
        'Probelauf: 0 würden hinzugefügt, 4 schon vorhanden, 0 abgelehnt, 1 würde geändert.' >"$work/want"
    cmp -s "$work/out" "$work/want" || fail "dry run of --update: $(diff "$work/out" "$work/want")"
    cmp -s "$data" "$work/before" || fail "dry run of --update changed the data file"
    run 0 "$cli" import-vcard "$vcards/apple-3.0.vcf" --file "$data" --update
    grep -qx '0 hinzugefügt, 4 schon vorhanden, 0 abgelehnt, 1 geändert.' "$work/out" || fail "--update summary: $(cat "$work/out")"
    printf 'Muster;Erika;Geburtstag;12;08;1964;9;9\r\nMuster;Erika;Hochzeitstag;15;06;1990;3;1\r\nMuster;Erika;Jahrestag;24;12;;3;1\r\nMuster;Erika;Kennenlerntag;01;09;2010;3;1\r\nM\x81ller;J\x94rg;Geburtstag;05;03;;3;1\r\n' >"$work/want"
    cmp -s "$data" "$work/want" || fail "data file after --update: $(od -c "$data" | head)"
    run 0 "$cli" import-vcard "$vcards/apple-3.0.vcf" --file "$data" --update
    grep -qx '0 hinzugefügt, 5 schon vorhanden, 0 abgelehnt.' "$work/out" || fail "second --update: $(cat "$work/out")"

    # Refused names are named on stderr; nothing is added twice on a second import.
    run 0 "$cli" import-vcard "$vcards/google-3.0.vcf" --file "$data"
    grep -q '5 hinzugef.*gt, 0 schon vorhanden, 1 abgelehnt.' "$work/out" || fail "google summary: $(cat "$work/out")"
    grep -q $'abgelehnt: \xc5\x81ukasz Nowak (Geburtstag): "\xc5\x81" gibt es in Codepage 850 nicht; mit --translit: "Lukasz Nowak"' "$work/err" ||
        fail "refusal not named: $(cat "$work/err")"
    cp "$data" "$work/before"
    run 0 "$cli" import-vcard "$vcards/google-3.0.vcf" --file "$data"
    grep -q '0 hinzugef.*gt, 5 schon vorhanden, 1 abgelehnt.' "$work/out" || fail "second import: $(cat "$work/out")"
    cmp -s "$data" "$work/before" || fail "second import changed the file"
    [ "$(wc -l <"$data")" = 10 ] || fail "expected 10 entries: $(cat "$data")"
    # With --translit the name is stored in its nearest spelling, and the summary names it; the
    # same in the C locale, whose own transliteration knows no "Ł".
    run 0 env LC_ALL=C "$cli" import-vcard "$vcards/google-3.0.vcf" --file "$data" --translit
    grep -qx 'Łukasz Nowak: gespeichert als "Lukasz Nowak"' "$work/out" || fail "--translit: $(cat "$work/out")"
    grep -q $'^Nowak;Lukasz;Geburtstag;04;07;1980;3;1\r$' "$data" || fail "--translit: $(cat "$data")"
    grep -q $'^\x8Fngstr\x94m;Zo\x89;Imieniny Swietego;03;10;;3;1\r$' "$data" || fail "--translit of a label: $(cat "$data")"

    # What was imported is what the check reports.
    run 0 "$cli" check --date 2024-03-05 --file "$data"
    grep -qx $'J\xc3\xb6rg M\xc3\xbcller' "$work/out" || fail "check does not report the imported birthday: $(cat "$work/out")"
}
test_case "the import road of one list: a changed date, --update, refusals, --translit, the check" import_road

# A missing data file is created, as the editor's first save does.
created() {
    rm -f "$work/imp/neu.dat"
    run 0 "$cli" import-vcard "$vcards/thunderbird-4.0.vcf" --file "$work/imp/neu.dat"
    [ "$(wc -l <"$work/imp/neu.dat")" = 4 ] || fail "new data file: $(cat "$work/imp/neu.dat")"
}
test_case "a missing data file is created, as the editor's first save does" created

# A failed write leaves the old data file whole and no temporary file.
failed_import() {
    rm -rf "$work/full"
    mkdir "$work/full"
    cp "$work/big.dat" "$work/full/GEDENKOR.DAT"
    run_limited "$cli" import-vcard "$vcards/thunderbird-4.0.vcf" --file "$work/full/GEDENKOR.DAT"
    [ $? = 1 ] || fail "import under a file size limit should fail with status 1"
    cmp -s "$work/full/GEDENKOR.DAT" "$work/big.dat" || fail "failed import changed the data file"
    [ "$(ls -A "$work/full")" = "GEDENKOR.DAT" ] || fail "failed import left files: $(ls -A "$work/full")"
    grep -q "GEDENKOR.DAT" "$work/err" || fail "failed import: no message naming the file"
}
test_case "a failed write leaves the old data file whole and no temporary file" failed_import

# vCard 2.1 from a phone: quoted-printable names decoded, never stored as they were written.
vcard_21() {
    rm -f "$work/imp/v21.dat"
    run 0 "$cli" import-vcard "$vcards/android-2.1.vcf" --file "$work/imp/v21.dat"
    grep -qx '7 hinzugef.*gt, 1 schon vorhanden, 1 abgelehnt.' "$work/out" || fail "2.1 summary: $(cat "$work/out")"
    grep -q $'M\x81ller;J\x94rg;Geburtstag;05;03;1970;3;1\r$' "$work/imp/v21.dat" || fail "2.1 name: $(cat "$work/imp/v21.dat")"
    grep -q '=C3\|=4D' "$work/imp/v21.dat" && fail "encoded text stored: $(cat "$work/imp/v21.dat")"
}
test_case "vCard 2.1 from a phone: quoted-printable names decoded" vcard_21

# A folder of .vcf files (vdirsyncer, khard): the same entries as the files one by one.
vcard_folder() {
    rm -rf "$work/vdir" "$work/imp/vdir.dat" "$work/imp/one-by-one.dat"
    mkdir "$work/vdir"
    cp "$vcards/google-3.0.vcf" "$work/vdir/1.vcf"
    cp "$vcards/thunderbird-4.0.vcf" "$work/vdir/2.vcf"
    printf 'kein Adressbuch\n' >"$work/vdir/liesmich.txt"
    run 0 "$cli" import-vcard "$work/vdir" --file "$work/imp/vdir.dat"
    grep -qx '9 hinzugef.*gt, 0 schon vorhanden, 2 abgelehnt, 1 Datumsangabe übergangen (DEATHDATE).' "$work/out" ||
        fail "folder summary: $(cat "$work/out")"
    run 0 "$cli" import-vcard "$vcards/google-3.0.vcf" --file "$work/imp/one-by-one.dat"
    run 0 "$cli" import-vcard "$vcards/thunderbird-4.0.vcf" --file "$work/imp/one-by-one.dat"
    cmp -s "$work/imp/vdir.dat" "$work/imp/one-by-one.dat" || fail "folder import differs from the files one by one"
}
test_case "a folder of .vcf files: the same entries as the files one by one" vcard_folder

# Devices and FIFOs are refused at once (/dev/zero was read until bad_alloc), and the data
# file stays as it was; so it does when memory runs out.
devices() {
    cp "$data" "$work/before"
    rm -f "$work/kontakte.vcf"
    mkfifo "$work/kontakte.vcf"
    for source in /dev/zero /dev/urandom "$work/kontakte.vcf"; do
        timeout 20 "$cli" import-vcard "$source" --file "$data" >"$work/out" 2>"$work/err"
        status=$?
        [ $status = 1 ] || fail "import-vcard $source exited $status, expected 1"
        grep -q "ist keine Datei" "$work/err" || fail "import-vcard $source: $(head -c 300 "$work/err")"
    done
    cmp -s "$data" "$work/before" || fail "a refused import changed the data file"
    if ldd "$(dirname "$cli")/gedenkor-cli-helper" | grep -q libasan; then
        echo "memory cap skipped: AddressSanitizer reserves more address space than any cap allows"
    else
        head -c 100000000 /dev/zero | tr '\0' 'x' >"$work/gross.vcf"
        (ulimit -v 150000; exec "$cli" import-vcard "$work/gross.vcf" --file "$data") >"$work/out" 2>"$work/err"
        status=$?
        [ $status = 1 ] || fail "import-vcard with too little memory exited $status, expected 1"
        grep -q "Nicht genug Arbeitsspeicher" "$work/err" || fail "too little memory: $(head -c 300 "$work/err")"
        cmp -s "$data" "$work/before" || fail "an import without memory changed the data file"
    fi
}
test_case "devices, FIFOs and too little memory are refused; the data file stays" devices

# Errors and wrong calls.
wrong_calls() {
    run 1 "$cli" import-vcard "$work/fehlt.vcf" --file "$data"
    printf 'kein Adressbuch\n' >"$work/text.vcf"
    run 1 "$cli" import-vcard "$work/text.vcf" --file "$data"
    grep -q "keine vCard" "$work/err" || fail "not a vCard file: $(cat "$work/err")"
    run 2 "$cli" import-vcard
    run 2 "$cli" import-vcard a.vcf b.vcf
    run 2 "$cli" import-vcard a.vcf --trocken
    run 0 "$cli" --help
    grep -q "export-ics" "$work/out" && grep -q "import-vcard" "$work/out" || fail "--help does not name the new verbs"
}
test_case "errors and wrong calls of import-vcard" wrong_calls

passed interchange
