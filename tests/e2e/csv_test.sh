#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# export-csv and import-csv as spreadsheets meet them: round trips through the styles that
# LibreOffice (",", LF) and a German spreadsheet (";", CR LF, a byte order mark) write, the
# import's road (duplicates, refusals with reasons, changed dates, dry run), and files that
# are no such table, refused before anything is written.
set -u
cli=$1
data=$2/csv
. "$(dirname "$0")/testlib.sh"

# A table of mixed rows, some of them refused, for the import's road.
printf 'Vorname;Name;Geburtstag;Telefon\r\n' >"$work/mixed.csv"
printf 'Nina;Neu;02.01.1980;0123\r\nOtto;Ohne;;\r\nMax;"Mei;er";01.02.1990;\r\n\xc5\x81ukasz;Nowak;1990-02-01;\r\nTim;Tag;31.04.;\r\n' >>"$work/mixed.csv"
printf 'Erika;Muster;12.08.1964;\r\n;;;\r\nUlla;Umbruch;"01.01.2000\r\nx";\r\n' >>"$work/mixed.csv"

# The tables as the two spreadsheets save them (08 comes back as 8, quotes only where a field
# needs them), each imported into an empty list: the data file they came from, byte for byte.
spreadsheet_tables() {
    for table in libreoffice.csv tabelle-de.csv; do
        rm -f "$work/list.dat"
        run 0 "$cli" import-csv "$data/$table" --file "$work/list.dat"
        cmp -s "$work/list.dat" "$data/liste.dat" || fail "$table imported: $(od -c "$work/list.dat" | head -20)"
        grep -qx "6 hinzugefügt, 0 schon vorhanden, 0 abgelehnt." "$work/out" || fail "$table: $(cat "$work/out" "$work/err")"
        [ -s "$work/err" ] && fail "$table: stderr not empty: $(cat "$work/err")"
    done
}
test_case "the tables as LibreOffice and a German spreadsheet save them: the data file they came from" spreadsheet_tables

# Export in each style, import into an empty list: the same data file again.
round_trips() {
    for style in "" "--semicolon" "--semicolon --bom" "--bom"; do
        run 0 "$cli" export-csv --file "$data/liste.dat" $style --output "$work/export.csv"
        rm -f "$work/list.dat"
        run 0 "$cli" import-csv "$work/export.csv" --file "$work/list.dat"
        cmp -s "$work/list.dat" "$data/liste.dat" || fail "round trip ${style:-with ,}: $(od -c "$work/list.dat" | head)"
    done
}
test_case "export in each style, import into an empty list: the same data file" round_trips

# Names a spreadsheet would take for formulas go out as text ("'" in front) and come back as
# they were; a table of two joined files (two byte order marks) keeps its Name column.
formula_names() {
    printf "'t Hooft;Gerard;;05;07;1946;3;1\r\n=1+1;Erika;Geburtstag;12;08;1964;3;1\r\n@x;-;+49;01;02;1960;3;1\r\n" >"$work/formulas.dat"
    run 0 "$cli" export-csv --file "$work/formulas.dat" --output "$work/formulas.csv"
    grep -qF "'=1+1,Erika," "$work/formulas.csv" || fail "formula cell not marked: $(cat "$work/formulas.csv")"
    grep -qF "''t Hooft,Gerard," "$work/formulas.csv" || fail "leading ' not marked: $(cat "$work/formulas.csv")"
    run 0 "$cli" export-csv --file "$work/formulas.dat" --bom --output "$work/bom.csv"
    printf '\xef\xbb\xbf' | cat - "$work/bom.csv" >"$work/two-boms.csv"
    run 0 "$cli" import-csv "$work/two-boms.csv" --file "$work/formulas-back.dat"
    LC_ALL=C sort "$work/formulas.dat" | cmp -s "$work/formulas-back.dat" - ||
        fail "formula names round trip: $(cat "$work/formulas-back.dat" "$work/err")"
}
test_case "names a spreadsheet would take for formulas go out as text and come back; two byte order marks" formula_names

# A second import of the same table adds nothing.
second_import() {
    cp "$data/liste.dat" "$work/list.dat"
    run 0 "$cli" import-csv "$data/libreoffice.csv" --file "$work/list.dat"
    grep -qx "0 hinzugefügt, 6 schon vorhanden, 0 abgelehnt." "$work/out" || fail "second import: $(cat "$work/out")"
    cmp -s "$work/list.dat" "$data/liste.dat" || fail "second import changed the file"
}
test_case "a second import of the same table adds nothing" second_import

# Rows refused with their line and reason, the others added; the table's columns in any order,
# a date column of either form, a column named after the kind.
refused_rows() {
    cp "$data/liste.dat" "$work/list.dat"
    run 0 "$cli" import-csv "$work/mixed.csv" --file "$work/list.dat"
    while IFS='|' read -r stream text; do
        grep -qF -- "$text" "$work/$stream" || fail "mixed table: \"$text\" not in $stream: $(cat "$work/$stream")"
    done <<'ROWS'
out|1 hinzugefügt, 1 schon vorhanden, 5 abgelehnt.
err|Spalten, die kein Feld eines Eintrags sind, werden nicht gelesen: "Telefon"
err|abgelehnt: Otto Ohne in Zeile 3 (Geburtstag): kein Datum
err|abgelehnt: Max Mei;er in Zeile 4 (Geburtstag): der Name enthält ";", das Trennzeichen der Datei
err|abgelehnt: Łukasz Nowak in Zeile 5 (Geburtstag): "Ł" gibt es in Codepage 850 nicht; mit --translit: "Lukasz Nowak"
err|abgelehnt: Tim Tag in Zeile 6 (Geburtstag): "31.04." ist kein gültiges Datum: den 31. April gibt es nicht
err|abgelehnt: Ulla Umbruch in Zeile 9 (Geburtstag): "01.01.2000
ROWS
    grep -q '^Neu;Nina;Geburtstag;02;01;1980;3;1' "$work/list.dat" || fail "mixed table: Nina Neu not added"
    [ "$(wc -l <"$work/list.dat")" = 7 ] || fail "mixed table: $(wc -l <"$work/list.dat") lines, expected 7"
}
test_case "rows refused with their line and reason, the others added; columns in any order" refused_rows

# --translit takes the nearest spelling, the road's option as for address books; again:
# nothing new, and the respelt name says that nothing was written for it.
translit() {
    cp "$data/liste.dat" "$work/list.dat"
    run 0 "$cli" import-csv "$work/mixed.csv" --file "$work/list.dat" --translit
    grep -q '^Nowak;Lukasz;Geburtstag;01;02;1990;3;1' "$work/list.dat" || fail "--translit: $(cat "$work/out" "$work/err")"
    grep -qF 'Łukasz Nowak in Zeile 5: gespeichert als "Lukasz Nowak"' "$work/out" || fail "--translit: $(cat "$work/out")"
    run 0 "$cli" import-csv "$work/mixed.csv" --file "$work/list.dat" --translit
    grep -qF 'Łukasz Nowak in Zeile 5: als "Lukasz Nowak" schon vorhanden, nichts geschrieben' "$work/out" ||
        fail "--translit again: $(cat "$work/out")"
    grep -qF 'gespeichert als' "$work/out" && fail "--translit again says it stored: $(cat "$work/out")"
}
test_case "--translit takes the nearest spelling; again, nothing new is written" translit

# A changed date: named, not doubled; --dry-run shows what --update would change; --update does.
changed_date() {
    printf 'Name,Vorname,Art,Datum\nMuster,Erika,Geburtstag,13.08.1964\n' >"$work/changed.csv"
    cp "$data/liste.dat" "$work/list.dat"
    run 0 "$cli" import-csv "$work/changed.csv" --file "$work/list.dat"
    grep -qF "Erika Muster in Zeile 2, Geburtstag: in der Tabelle 13.08.1964, in der Liste 12.08.1964 – nicht geändert" "$work/out" ||
        fail "changed date: $(cat "$work/out")"
    cmp -s "$work/list.dat" "$data/liste.dat" || fail "changed date without --update changed the file"
    run 0 "$cli" import-csv "$work/changed.csv" --file "$work/list.dat" --update --dry-run
    grep -qF "würde geändert" "$work/out" || fail "--update --dry-run: $(cat "$work/out")"
    cmp -s "$work/list.dat" "$data/liste.dat" || fail "--dry-run changed the file"
    run 0 "$cli" import-csv "$work/changed.csv" --file "$work/list.dat" --update
    grep -q '^Muster;Erika;Geburtstag;13;08;1964;3;1' "$work/list.dat" || fail "--update: $(cat "$work/list.dat")"
}
test_case "a changed date: named, not doubled; --dry-run; --update" changed_date

# What is no table of that shape is refused whole before the data file is touched: status 1,
# one line naming the file and why.
no_table() {
    cp "$data/liste.dat" "$work/list.dat"
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:Muster;Erika;;;\r\nBDAY:1964-08-12\r\nEND:VCARD\r\n' >"$work/karte.vcf"
    printf 'Name,Vorname,Datum\n"Muster,Erika,12.08.1964\n' >"$work/open-quote.csv"
    printf 'Name,Vorname,Datum\nMu"ster,Erika,12.08.1964\n' >"$work/inner-quote.csv"
    printf 'Name;Vorname;Art;Tag;Monat\nM\xfcller;J\xf6rg;;1;2\n' >"$work/latin1.csv"
    printf 'Name,Name,Datum\nA,B,1.1.\n' >"$work/twice.csv"
    head -c 3000 /dev/urandom >"$work/binary.csv"
    head -n 1 "$data/liste.dat" >"$work/ascii.dat"
    : >"$work/empty.csv"
    mkfifo "$work/fifo.csv"
    truncate -s $((256 * 1024 * 1024 + 1)) "$work/big.csv"
    while IFS='|' read -r name file text; do
        run 1 "$cli" import-csv "$file" --file "$work/list.dat"
        grep -qF -- "$text" "$work/err" || fail "$name: \"$text\" not said: $(cat "$work/err")"
        [ "$(wc -l <"$work/err")" = 1 ] || fail "$name: not one line: $(cat "$work/err")"
        cmp -s "$work/list.dat" "$data/liste.dat" || fail "$name: the data file changed"
    done <<ROWS
a data file|$work/ascii.dat|ist keine Tabelle mit einer Kopfzeile wie "Name,Vorname,Art,Tag,Monat,Jahr,Vor,Rück" (die erste Zeile ist "Beispiel;Anna;Hochzeitstag;14;03;1960;7;0")
a data file in code page 850|$data/liste.dat|ist kein UTF-8 (Zeile 2)
a vCard|$work/karte.vcf|ist keine Tabelle mit einer Kopfzeile wie
a quote never closed|$work/open-quote.csv|Die Datei "$work/open-quote.csv" hat in Zeile 2 ein Anführungszeichen, das nie geschlossen wird; nichts wurde importiert.
a quote inside a field|$work/inner-quote.csv|hat in Zeile 2 ein Anführungszeichen mitten in einem Feld ohne Anführungszeichen
Latin-1, not UTF-8|$work/latin1.csv|ist kein UTF-8 (Zeile 2); nichts wurde importiert.
a column named twice|$work/twice.csv|nennt die Spalte "Name" zweimal
binary garbage|$work/binary.csv|nichts wurde importiert.
an empty file|$work/empty.csv|ist leer
a FIFO|$work/fifo.csv|ist keine Datei
a missing file|$work/fehlt.csv|Die Datei "$work/fehlt.csv" kann nicht gelesen werden: nicht vorhanden
more than 256 MiB (sparse)|$work/big.csv|Die Datei "$work/big.csv" ist zu groß (mehr als 256 MiB) und wird nicht gelesen.
ROWS
}
test_case "what is no table of that shape is refused whole before the data file is touched" no_table

passed csv
