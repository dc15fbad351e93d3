#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# gedenkor-cli as a user runs it: output, exit status, errors, the file beside the program.
set -u
cli=$1
data=$2
. "$(dirname "$0")/testlib.sh"

# What several cases read: the sample list, a January entry, a vCard, long lists, nothing
# due, the notice, entries without a year.
sample=$data/check-2024-03-13.dat
printf 'A;B;X;01;01;1960;3;1\r\n' >"$work/jan.dat"
{
    yes 'A;B;X;31;12;1960;3;1' | head -n 300000 | sed 's/$/\r/'
    printf 'A;B;X;01;01;1960;3;1\r\n'
    yes 'A;B;X;31;12;1960;3;1' | head -n 1000
} >"$work/big-error.dat"
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:Neu;Nina;;;\r\nFN:Nina Neu\r\nBDAY:1980-01-02\r\nEND:VCARD\r\n' >"$work/neu.vcf"
yes 'A;B;X;13;03;1960;3;1' | head -n 100000 | sed 's/$/\r/' >"$work/due.dat"
head -n 20000 "$work/due.dat" >"$work/due20k.dat"
printf 'Muster;Otto;Geburtstag;05;02;1960;60;1\r\n' >"$work/none.dat"
printf 'Innerhalb der eingestellten Vor und R\xc3\xbccklaufzeiten sind keine Termine vorhanden\n' >"$work/notice"
printf 'Beispiel;Anna;Geburtstag;14;03;;3;1\r\nMuster;Otto;X;13;03;abc;3;1\r\nMuster;Paula;X;13;03;$7D0;3;1\r\n' >"$work/yearless.dat"

# The sample list checked on 13 March 2024: every kind of line the check reports, in file order, exactly.
sample_list() {
    run 0 "$cli" check --date 2024-03-13 --file "$data/check-2024-03-13.dat"
    cmp -s "$work/out" "$data/check-2024-03-13.expected" || fail "sample list differs: $(diff "$work/out" "$data/check-2024-03-13.expected")"
    [ -s "$work/err" ] && fail "stderr not empty on success"
}
test_case "the sample list checked on 13 March 2024, exactly" sample_list

# Nothing due: the notice alone, UTF-8, LF.
nothing_due() {
    run 0 "$cli" check --date 2023-12-15 --file "$work/none.dat"
    cmp -s "$work/out" "$work/notice" || fail "notice line differs: $(od -c "$work/out" | head)"
}
test_case "nothing due: the notice alone, UTF-8, LF" nothing_due

# Empty file: the notice too.
empty_file() {
    : >"$work/empty.dat"
    run 0 "$cli" check --date 2024-03-13 --file "$work/empty.dat"
    cmp -s "$work/out" "$work/notice" || fail "empty file should give the notice"
}
test_case "an empty file: the notice" empty_file

# CP850 names come out as UTF-8; control characters never reach the terminal.
cp850_names() {
    printf 'M\x81ller;J\x94rg\x1b[31m;Namenstag;13;03;1960;3;1\r\n' >"$work/cp850.dat"
    run 0 "$cli" check --date 2024-03-13 --file "$work/cp850.dat"
    printf 'J\xc3\xb6rg\xef\xbf\xbd[31m M\xc3\xbcller\nhat heute (Mittwoch) Namenstag ! (13.03.1960)  64 Jahr(e)\n' >"$work/cp850.expected"
    cmp -s "$work/out" "$work/cp850.expected" || fail "CP850 output differs: $(od -c "$work/out" | head)"
}
test_case "CP850 names come out as UTF-8, control characters never" cp850_names

# A birthday without a year, a year that is no number, and one that is: no age for the first two.
yearless() {
    run 0 "$cli" check --date 2024-03-13 --file "$work/yearless.dat"
    printf '%s\n' 'Anna Beispiel' 'hat morgen (Donnerstag) Geburtstag ! (14.03.)' 'Otto Muster' 'hat heute (Mittwoch) X ! (13.03.abc)' \
        'Paula Muster' 'hat heute (Mittwoch) X ! (13.03.$7D0)  24 Jahr(e)' >"$work/yearless.expected"
    cmp -s "$work/out" "$work/yearless.expected" || fail "no year: $(diff "$work/out" "$work/yearless.expected")"
}
test_case "a birthday without a year, a year that is no number: no age" yearless

# Missing file: one German line naming the path, status 1, nothing on stdout.
missing_file() {
    run 1 "$cli" check --date 2024-03-13 --file "$work/fehlt.dat"
    [ -s "$work/out" ] && fail "stdout not empty for a missing file"
    [ "$(wc -l <"$work/err")" = 1 ] || fail "missing file: expected one line on stderr"
    grep -q "$work/fehlt.dat" "$work/err" || fail "missing file: path not named"
    grep -q "nicht gefunden" "$work/err" || fail "missing file: message not German"
    # ... and it says how a first list is made, whichever verb meets the missing list.
    for verb in "check" "check --json" "upcoming" "upcoming --json" "export-ics"; do
        # shellcheck disable=SC2086 # the verb's words
        run 1 "$cli" $verb --file "$work/fehlt.dat"
        [ "$(wc -l <"$work/err")" = 1 ] || fail "$verb, missing file: expected one line, got $(cat "$work/err")"
        grep -q 'Eine Liste legt der Editor an (gedenkor, „Öffnen“), oder gedenkor-cli add' "$work/err" ||
            fail "$verb, missing file: no word on how to make a list: $(cat "$work/err")"
    done
}
test_case "a missing file: one German line naming it, how a first list is made" missing_file

# A folder under the file's name is an error, not a hang or a crash.
folder_as_file() {
    mkdir "$work/ordner.dat"
    run 1 "$cli" check --date 2024-03-13 --file "$work/ordner.dat"
    grep -q "ordner.dat" "$work/err" || fail "folder: path not named"
}
test_case "a folder under the file's name is an error" folder_as_file

# A date that cannot be encoded: January looked for in the year 10000.
year_10000() {
    run 1 "$cli" check --date 9999-12-31 --file "$work/jan.dat"
    [ -s "$work/err" ] || fail "year 10000: no message"
}
test_case "a date that cannot be encoded: January of the year 10000" year_10000

# A file large enough to be checked in several stretches gives the lines of a check from the
# first line to the last, in file order.
large_file() {
    cp "$data/check-2024-03-13.dat" "$work/big.dat"
    cp "$data/check-2024-03-13.expected" "$work/big.expected"
    for _ in $(seq 15); do # 2^15 copies, 13 MB
        cat "$work/big.dat" "$work/big.dat" >"$work/twice" && mv "$work/twice" "$work/big.dat"
        cat "$work/big.expected" "$work/big.expected" >"$work/twice" && mv "$work/twice" "$work/big.expected"
    done
    run 0 "$cli" check --date 2024-03-13 --file "$work/big.dat"
    cmp -s "$work/out" "$work/big.expected" || fail "large file: output differs from the file-order check"
    # ... and an error in a later stretch comes after every line before it, and nothing after.
    run 1 "$cli" check --date 9999-12-31 --file "$work/big-error.dat"
    [ "$(wc -l <"$work/out")" = 600000 ] || fail "large file with an error: $(wc -l <"$work/out") lines before it, expected 600000"
    [ -s "$work/err" ] || fail "large file with an error: no message"
}
test_case "a large file in stretches: file order; an error in a later stretch" large_file

# In JSON an error after the document has begun ends it: stdout holds a whole document whose
# last member "error" says what stderr says, never a cut one; the status stays 1.
json_error() {
    while IFS='|' read -r name args; do
        eval "set -- $args"
        run 1 "$cli" "$@"
        said=$(sed -n 's/^gedenkor-cli: //p' "$work/err")
        if [ "$(wc -c <"$work/out")" -lt 100000 ]; then
            [ "$(jq -r 'if (.error | type) == "string" then .error else "" end' "$work/out" 2>&1)" = "$said" ] ||
                fail "$name: stdout is no whole document ending in the error: $(head -c 300 "$work/out")"
        else
            # Too long for jq to be quick: its end, and its lines of hits counted.
            [ "$(tail -n 1 "$work/out")" = "$(printf '],"error":"%s"}' "$said")" ] ||
                fail "$name: the document does not end in the error: $(tail -c 300 "$work/out")"
            [ "$(grep -c '^{"name":' "$work/out")" = 300000 ] || fail "$name: not every hit before the error"
        fi
    done <<ROWS
check --json, the error before any hit|check --json --date 9999-12-31 --file "$work/jan.dat"
check --json, 300,000 hits before the error|check --json --date 9999-12-31 --file "$work/big-error.dat"
upcoming --json|upcoming --json --days 366 --date 9999-12-31 --file "$work/jan.dat"
ROWS
}
test_case "in JSON an error ends a whole document" json_error

# Arguments as GNU tools take them, and what is refused, with the status and a piece of the
# text that must say it (out: stdout, err: stderr).
arguments() {
    printf 'Muster;Otto;Geburtstag;05;02;1960;60;1\r\nMuster;Paula;Geburtstag;32;02;1960;3;1\r\n' >"$work/one-skipped.dat"
    while IFS='|' read -r name status args stream text; do
        eval "set -- $args"
        run "$status" "$cli" "$@"
        grep -qF -- "$text" "$work/$stream" || fail "$name: \"$text\" not in $stream: $(head -c 300 "$work/$stream")"
        if [ "$status" = 2 ]; then
            [ -s "$work/out" ] && fail "$name: a usage error wrote to stdout"
            grep -q "^Aufruf: gedenkor-cli" "$work/err" || fail "$name: no usage line"
        fi
    done <<ROWS
help of a verb|0|check --help|out|Aufruf: gedenkor-cli check [--date JJJJ-MM-TT] [--file DATEI]
help of a verb, short|0|check -h|out|--file DATEI
help of a verb with operands|0|import-vcard --help|out|KONTAKTE.vcf
help after other options|0|check --date 2024-03-13 --help|out|Rückgabewerte
--opt=value|0|check --date=2024-03-13 --file="$sample"|out|hat morgen (Donnerstag) Geburtstag
abbreviated options|0|check --da 2024-03-13 --fi "$sample"|out|Anna Beispiel
-- ends the options|2|check --date 2024-03-13 -- --file|err|unerwartetes Argument "--file"
missing value|2|check --date|err|bei --date fehlt der Wert JJJJ-MM-TT
missing value of a path|2|export-ics --output|err|bei --output fehlt der Wert ICS-DATEI
a day that does not exist|2|check --date 2024-02-30|err|"2024-02-30" ist kein gültiges Datum: den 30. Februar 2024 gibt es nicht
31 April|2|check --date 2023-04-31|err|den 31. April 2023 gibt es nicht
29 February of a common year|2|check --date 2023-02-29|err|den 29. Februar 2023 gibt es nicht
month 13|2|check --date 2024-13-01|err|einen Monat 13 gibt es nicht
year 0|2|check --date 0000-03-13|err|ein Jahr 0 gibt es nicht
not of the form|2|check --date 13.03.2024|err|"13.03.2024" hat nicht die Form JJJJ-MM-TT
unknown option|2|check --datum 2024-03-13|err|unbekannte Option "--datum"
unknown short option|2|check -d 2024-03-13|err|unbekannte Option "-d"
a flag given a value|2|import-vcard k.vcf --dry-run=ja|err|--dry-run nimmt keinen Wert
missing operand|2|import-vcard --dry-run|err|es fehlt KONTAKTE.vcf
one operand too many|2|import-vcard a.vcf b.vcf|err|unerwartetes Argument "b.vcf"
no operand for check|2|check heute|err|unerwartetes Argument "heute"
empty --file|2|check --file ""|err|--file: ein leerer Dateiname ist nicht erlaubt
empty --file=|2|export-ics --file=|err|--file: ein leerer Dateiname ist nicht erlaubt
empty --output|2|export-ics --output ""|err|--output: ein leerer Dateiname ist nicht erlaubt
empty --file of an import|2|import-vcard k.vcf --file ""|err|--file: ein leerer Dateiname ist nicht erlaubt
empty contacts file|2|import-vcard ""|err|KONTAKTE.vcf: ein leerer Dateiname ist nicht erlaubt
empty address|2|caldav-publish ""|err|URL: ein leerer Wert ist nicht erlaubt
empty --netrc-file|2|import-carddav http://127.0.0.1:9/ --netrc-file ""|err|--netrc-file: ein leerer Dateiname
control characters in a refused argument|2|check \$'--x\\e[2J'|err|unbekannte Option "--x\\x1B[2J"
no verb|2||err|Aufruf: gedenkor-cli check
unknown verb|2|pruefen|err|unbekannter Befehl "pruefen"
leading zeros of a number|0|upcoming --days 0000000030 --date 2023-12-15 --file "$work/none.dat"|out|In den nächsten 30 Tagen steht kein Jubiläum an.
one event and one line skipped|0|export-ics --file "$work/one-skipped.dat" --output "$work/one.ics"|out|1 Termin nach "$work/one.ics" exportiert, 1 Zeile übersprungen.
three events, no line skipped|0|export-ics --file "$work/yearless.dat" --output "$work/three.ics"|out|3 Termine nach "$work/three.ics" exportiert, 0 Zeilen übersprungen.
help of the program|0|--help|out|Rückgabewerte
version|0|--version|out|gedenkor-cli 
ROWS
    grep -Eq '^gedenkor-cli \(Gedenkor\) [0-9]+\.[0-9]+' "$work/out" || fail "--version: $(head -1 "$work/out")"
    grep -q '^Lizenz GPLv3+' "$work/out" || fail "--version names no licence"
    grep -q '^Datendatei: ' "$work/out" || fail "--version does not say where the data file is"
}
test_case "arguments as GNU tools take them, and what is refused" arguments

# "--" lets an operand begin with a dash; options may follow the operands.
dash_dash() {
    printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:Muster;Erika;;;\r\nFN:Erika Muster\r\nBDAY:1964-08-12\r\nEND:VCARD\r\n' >"$work/-k.vcf"
    (cd "$work" && "$cli" import-vcard --dry-run --file "$work/dash.dat" -- -k.vcf) >"$work/out" 2>"$work/err"
    [ $? = 0 ] || fail "-- before an operand with a dash: $(cat "$work/err")"
    grep -q "1 würde hinzugefügt" "$work/out" || fail "-- before an operand with a dash: $(cat "$work/out")"
    (cd "$work" && "$cli" import-vcard ./-k.vcf --file "$work/dash.dat" --dry-run) >"$work/out" 2>"$work/err"
    grep -q "1 würde hinzugefügt" "$work/out" || fail "options after the operand: $(cat "$work/out" "$work/err")"
}
test_case "-- lets an operand begin with a dash; options after operands" dash_dash

# add, one entry at a time into one file (missing at first), and what it refuses; then list
# shows the file in its order. Each row: status, arguments, the stream and a piece of its text.
add_and_list() {
    list=$work/add.dat
    while IFS='|' read -r name status args stream text; do
        eval "set -- $args"
        run "$status" "$cli" add "$@" --file "$list"
        grep -qF -- "$text" "$work/$stream" || fail "add, $name: \"$text\" not in $stream: $(head -c 300 "$work/$stream")"
    done <<ROWS
into a missing file|0|Muster Erika --date 12.08.1964|out|Hinzugefügt: Erika Muster, Geburtstag am 12.08.1964
ISO date, kind and windows|0|Beispiel Anna --date=1960-03-14 --kind Hochzeitstag --ahead 7 --back 0|out|Hinzugefügt: Anna Beispiel, Hochzeitstag am 14.03.1960
no year, one digit, no kind|0|--date 5.1. Müller Jörg --kind ""|out|Hinzugefügt: Jörg Müller am 05.01.
29 February without a year|0|Schalt Sina --date 29.02.|out|Geburtstag am 29.02.
the same again is not added|0|Müller Jörg --date 05.01. --kind ""|out|Schon vorhanden, nichts hinzugefügt: Jörg Müller am 05.01.
accents of their own, as macOS copies them, on their letters|0|\$'Mu\\xcc\\x88ller' \$'Jo\\xcc\\x88rg' --date 05.01. --kind ""|out|Schon vorhanden, nichts hinzugefügt: Jörg Müller am 05.01.
an accent CP850 lacks on its letter|1|\$'Mun\\xcc\\x88ller' Max --date 01.02.1990|err|"n̈" gibt es in Codepage 850 nicht (ein Buchstabe mit einem Akzent, den Codepage 850 nicht hat)
the same day of another year is added|0|Muster Erika --date 12.08.1965|out|Hinzugefügt: Erika Muster, Geburtstag am 12.08.1965
the same day without a year is not|0|Muster Erika --date 12.08.|out|Schon vorhanden, nichts hinzugefügt: Erika Muster, Geburtstag am 12.08.
a character CP850 lacks|1|Nowak Łukasz --date 01.02.1990|err|abgelehnt: Łukasz Nowak (Geburtstag): "Ł" gibt es in Codepage 850 nicht
the separator in a name|1|"Mei;er" Max --date 01.02.1990|err|der Name enthält ";", das Trennzeichen der Datei
a line break in the kind|1|Meier Max --date 01.02.1990 --kind \$'Ge\\nburtstag'|err|die Art enthält einen Zeilenumbruch oder ein Steuerzeichen
no name at all|1|"" "" --date 01.02.1990|err|Name und Vorname sind beide leer
too long for a line|1|Lang "\$(printf 'x%.0s' \$(seq 250))" --date 01.02.1990|err|der Name ist zu lang für eine Zeile der Datei
a day that does not exist|1|Meier Max --date 29.02.2023|err|"29.02.2023" ist kein gültiges Datum: den 29. Februar 2023 gibt es nicht
not a date|1|Meier Max --date 1990|err|ist kein Datum der Form TT.MM.JJJJ, JJJJ-MM-TT oder TT.MM.
not UTF-8|1|\$'M\\xfcller' Max --date 01.02.1990|err|der Name ist kein gültiges UTF-8
a window out of range|2|Meier Max --date 01.02.1990 --ahead 1000|err|--ahead: "1000" liegt nicht zwischen 0 und 999
no date|2|Meier Max|err|es fehlt --date TT.MM.[JJJJ]
no first name|2|Meier --date 01.02.1990|err|es fehlt VORNAME
no operands, no date|2||err|es fehlt NAME
a name only, no date|2|Meier|err|es fehlt VORNAME
ROWS
    printf 'Beispiel;Anna;Hochzeitstag;14;03;1960;7;0\r\nMuster;Erika;Geburtstag;12;08;1964;3;1\r\nMuster;Erika;Geburtstag;12;08;1965;3;1\r\nM\x81ller;J\x94rg;;05;01;;3;1\r\nSchalt;Sina;Geburtstag;29;02;;3;1\r\n' >"$work/add.expected"
    cmp -s "$list" "$work/add.expected" || fail "add: the file differs: $(od -c "$list" | head -20)"
}
test_case "add, one entry at a time, what it refuses; list after" add_and_list

# list: file order (not sorted), the fields as the check reads them, tabs between them.
list_verb() {
    printf 'Zett;Zoe;;01;01;2000;3\r\nM\x81ller;J\x94rg;Ge\tburtstag;05;01;;3;1;mehr\r\n' >"$work/list.dat"
    run 0 "$cli" list --file "$work/list.dat"
    printf 'Zett\tZoe\t\t01\t01\t2000\t3\t1\nM\xc3\xbcller\tJ\xc3\xb6rg\tGe\xef\xbf\xbdburtstag\t05\t01\t\t3\t1\n' >"$work/list.expected"
    cmp -s "$work/out" "$work/list.expected" || fail "list: $(od -c "$work/out" | head)"
    run 0 "$cli" list --json --file "$work/list.dat"
    printf '{"entries":[\n{"line":1,"surname":"Zett","first_name":"Zoe","kind":"","day":"01","month":"01","year":"2000","days_ahead":"3","days_back":"1"},\n{"line":2,"surname":"M\xc3\xbcller","first_name":"J\xc3\xb6rg","kind":"Ge\\tburtstag","day":"05","month":"01","year":"","days_ahead":"3","days_back":"1"}\n]}\n' >"$work/list.expected"
    cmp -s "$work/out" "$work/list.expected" || fail "list --json: $(cat "$work/out")"
    : >"$work/empty-list.dat"
    run 0 "$cli" list --json --file "$work/empty-list.dat"
    [ "$(cat "$work/out")" = '{"entries":[]}' ] || fail "list --json of an empty file: $(cat "$work/out")"
    run 1 "$cli" list --file "$work/fehlt.dat"
    grep -q "nicht gefunden" "$work/err" || fail "list of a missing file: $(cat "$work/err")"
}
test_case "list: file order, the fields, tabs; --json" list_verb

# export-csv: a header row, RFC 4180 quoting only where a field needs it (the separator, a
# quote), CR LF, UTF-8; ";" and a byte order mark on request; the file order.
export_csv() {
    printf 'Zett;Zoe;;01;01;2000;3;1\r\nM\x81ller, jr.;J\x94rg "Jo";Geburtstag;05;01;;3;1\r\n' >"$work/csv.dat"
    run 0 "$cli" export-csv --file "$work/csv.dat"
    printf 'Name,Vorname,Art,Tag,Monat,Jahr,Vor,R\xc3\xbcck\r\nZett,Zoe,,01,01,2000,3,1\r\n"M\xc3\xbcller, jr.","J\xc3\xb6rg ""Jo""",Geburtstag,05,01,,3,1\r\n' >"$work/csv.expected"
    cmp -s "$work/out" "$work/csv.expected" || fail "export-csv: $(od -c "$work/out" | head)"
    run 0 "$cli" export-csv --file "$work/csv.dat" --semicolon --bom --output "$work/out.csv"
    printf '\xef\xbb\xbfName;Vorname;Art;Tag;Monat;Jahr;Vor;R\xc3\xbcck\r\nZett;Zoe;;01;01;2000;3;1\r\nM\xc3\xbcller, jr.;"J\xc3\xb6rg ""Jo""";Geburtstag;05;01;;3;1\r\n' >"$work/csv.expected"
    cmp -s "$work/out.csv" "$work/csv.expected" || fail "export-csv --semicolon --bom: $(od -c "$work/out.csv" | head)"
    grep -qx '2 Einträge nach ".*out.csv" exportiert.' "$work/out" || fail "export-csv --output: $(cat "$work/out")"
}
test_case "export-csv: header, quoting, CR LF; semicolons and a byte order mark" export_csv

# Lines saved from a UTF-8 editor (here the way gedit appends them: UTF-8, LF): check,
# upcoming, list and export-csv say so once on stderr, with the count, the first line and
# the command that repairs it; stdout and status are as without them. CP850 umlauts are not
# taken for UTF-8.
utf8_lines() {
    printf 'M\x81ller;J\x94rg;Geburtstag;14;03;1960;3;1\r\nZ;Z;;01;01;2000;3;1\r\n' >"$work/utf8.dat"
    printf 'J\xc3\xbcrgen;K\xc3\xb6hler;Geburtstag;14;03;1960;3;1\nStra\xc3\x9fer;Ren\xc3\xa9;;02;02;1990;3;1\n' >>"$work/utf8.dat"
    cp "$work/utf8.dat" "$work/utf8 kopie.dat"
    warned="gedenkor-cli: 2 Zeilen der Datendatei sehen nach UTF-8-Text aus (die erste ist Zeile 3) und zeigen falsche Zeichen (\"J├╝rgen\" statt \"Jürgen\"). Umwandeln nach Codepage 850: gedenkor-cli edit --file '$work/utf8 kopie.dat'"
    while IFS='|' read -r name args; do
        eval "set -- $args"
        run 0 "$cli" "$@" --file "$work/utf8 kopie.dat"
        [ "$(cat "$work/err")" = "$warned" ] || fail "UTF-8 warning, $name: $(cat "$work/err")"
        [ -s "$work/out" ] || fail "UTF-8 warning, $name: nothing on stdout"
    done <<ROWS
check|check --date 2024-03-13
check --json|check --json --date 2024-03-13
upcoming|upcoming --date 2024-03-13
list|list
export-csv|export-csv
ROWS
    run 0 "$cli" check --date 2024-03-13 --file "$data/check-2024-03-13.dat"
    [ -s "$work/err" ] && fail "UTF-8 warning for a CP850 file: $(cat "$work/err")"
    # One line also for a file checked in stretches, numbered from the first line of the file.
    {
        yes 'A;B;X;31;12;1960;3;1' | head -n 200000 | sed 's/$/\r/'
        printf 'M\xc3\xbcller;J\xc3\xb6rg;;01;01;2000;3;1\r\n'
        yes 'A;B;X;31;12;1960;3;1' | head -n 200000 | sed 's/$/\r/'
        printf 'M\xc3\xbcller;J\xc3\xb6rg;;01;01;2000;3;1\r\n'
    } >"$work/big-utf8.dat"
    for args in "check --date 2024-03-13" "upcoming --date 2024-03-13"; do
        run 0 "$cli" $args --file "$work/big-utf8.dat"
        grep -qx "gedenkor-cli: 2 Zeilen der Datendatei sehen nach UTF-8-Text aus (die erste ist Zeile 200001) .*" "$work/err" ||
            fail "UTF-8 warning of a large file, $args: $(cat "$work/err")"
    done
}
test_case "lines saved from a UTF-8 editor are said once on stderr" utf8_lines

# Paths are bytes: a name that is not UTF-8 is the file it names, read and written as such.
byte_paths() {
    odd=$work/$'\xff\xfe-Liste.dat'
    cp "$sample" "$odd"
    run 0 "$cli" check --date 2024-03-13 --file "$odd"
    cmp -s "$work/out" "$data/check-2024-03-13.expected" || fail "a path that is not UTF-8 was not read: $(cat "$work/err")"
    cp "$work/neu.vcf" "$work/$'kontakte\xfc.vcf'"
    run 0 "$cli" import-vcard "$work/$'kontakte\xfc.vcf'" --file "$work/$'neu\xe4.dat'"
    grep -q '^Neu;Nina;' "$work/$'neu\xe4.dat'" || fail "import from and into paths that are not UTF-8: $(cat "$work/err")"
}
test_case "paths are bytes: a name that is not UTF-8" byte_paths

# Every verb answers --help, and the program's --help names every option of every verb (the
# manual page and the shell completions are made from it).
help_names_options() {
    "$cli" --help >"$work/help"
    verbs=$(sed -n 's/^  \([a-z][a-z-]*\)\( .*\)\{0,1\}$/\1/p' "$work/help")
    [ "$(echo "$verbs" | wc -w)" -ge 3 ] || fail "--help lists no verbs: $(cat "$work/help")"
    for verb in $verbs; do
        run 0 "$cli" "$verb" --help
        [ -s "$work/err" ] && fail "$verb --help wrote to stderr"
        for option in $(grep -o -- '--[a-z][a-z-]*' "$work/out" | sort -u); do
            grep -qF -- "$option" "$work/help" || fail "gedenkor-cli --help does not name $option of $verb"
        done
    done
}
test_case "every verb answers --help; --help names every option" help_names_options

# A failed write to stdout is an error with its cause, whatever the size of the output; so is
# the last piece that stays in a buffer until the end. Status 1, nothing silent.
full_stdout() {
    cp "$sample" "$work/import.dat"
    full='Schreibfehler auf der Standardausgabe: kein Platz mehr auf dem Datenträger'
    while IFS='|' read -r name status args text; do
        eval "set -- $args"
        "$cli" "$@" >/dev/full 2>"$work/err"
        got=$?
        [ "$got" = "$status" ] || fail "$name > /dev/full exited $got, expected $status ($(head -c 300 "$work/err"))"
        grep -qF -- "$text" "$work/err" || fail "$name > /dev/full: \"$text\" not said: $(head -c 300 "$work/err")"
        [ "$(grep -c Schreibfehler "$work/err")" = 1 ] || fail "$name > /dev/full: the write error not said once"
    done <<ROWS
check, 200,000 lines|1|check --date 2024-03-13 --file "$work/due.dat"|$full
check, two lines|1|check --date 2024-03-13 --file "$data/check-2024-03-13.dat"|$full
check, the notice|1|check --date 2023-12-15 --file "$work/none.dat"|$full
check, lines before a date error|1|check --date 9999-12-31 --file "$work/big-error.dat"|$full
export-ics, 20,000 events|1|export-ics --file "$work/due20k.dat"|$full
export-ics, one event|1|export-ics --file "$work/jan.dat"|$full
help|1|--help|$full
help of a verb|1|check --help|$full
version|1|--version|$full
import-vcard, dry run|1|import-vcard "$work/neu.vcf" --file "$work/import.dat" --dry-run|$full
import-vcard, written|0|import-vcard "$work/neu.vcf" --file "$work/import.dat"|$full. Der Import in "$work/import.dat" ist trotzdem abgeschlossen.
ROWS
    # The import itself was done, and only once.
    [ "$(grep -c '^Neu;Nina;' "$work/import.dat")" = 1 ] || fail "import with a full stdout: entry not in the data file once"
}
test_case "a failed write to stdout is an error with its cause" full_stdout

# A reader that goes away (`| head -n 1`): the program ends as cat and grep do, quietly by
# SIGPIPE (status 141 in the shell), also when whoever started it had SIGPIPE ignored (as
# systemd does); the reader has its line, stderr stays empty.
reader_goes_away() {
    while IFS='|' read -r name ignored args; do
        eval "set -- $args"
        if [ "$ignored" = yes ]; then
            (trap '' PIPE && exec "$cli" "$@") 2>"$work/err" | head -n 1 >"$work/out"
        else
            "$cli" "$@" 2>"$work/err" | head -n 1 >"$work/out"
        fi
        got=${PIPESTATUS[0]}
        [ "$got" = 141 ] || fail "$name | head -n 1: status $got, expected 141 (SIGPIPE): $(head -c 300 "$work/err")"
        [ -s "$work/err" ] && fail "$name | head -n 1: stderr not empty: $(head -c 300 "$work/err")"
        [ "$(wc -l <"$work/out")" = 1 ] || fail "$name | head -n 1: the reader got no line"
    done <<ROWS
upcoming, 366 days|no|upcoming --days 366 --date 2024-03-13 --file "$work/due.dat"
upcoming, SIGPIPE ignored|yes|upcoming --days 366 --date 2024-03-13 --file "$work/due.dat"
check --json, SIGPIPE ignored|yes|check --json --date 2024-03-13 --file "$work/due.dat"
export-ics in the helper, SIGPIPE ignored|yes|export-ics --file "$work/due20k.dat"
ROWS
}
test_case "a reader that goes away: SIGPIPE, quietly" reader_goes_away

# A stdout that is not open at all.
closed_stdout() {
    "$cli" check --date 2024-03-13 --file "$sample" >&- 2>"$work/err"
    [ $? = 1 ] || fail "check with stdout closed: status not 1"
    grep -q "Schreibfehler auf der Standardausgabe: die Standardausgabe ist geschlossen" "$work/err" || fail "check with stdout closed: $(cat "$work/err")"
}
test_case "a stdout that is not open: status 1" closed_stdout

# A calendar cut short on a full disk (here: the file-size limit) is not a success, on stdout
# or into --output; the file given to --output keeps its old contents.
calendar_cut_short() {
    (trap '' XFSZ; ulimit -f 64; exec "$cli" export-ics --file "$work/due20k.dat") >"$work/cut.ics" 2>"$work/err"
    [ $? = 1 ] || fail "export-ics to stdout under a file-size limit: status not 1"
    grep -q "Schreibfehler auf der Standardausgabe: Datei zu groß" "$work/err" || fail "export-ics cut short: $(cat "$work/err")"
    printf 'alter Kalender\r\n' >"$work/kept.ics"
    (trap '' XFSZ; ulimit -f 64; exec "$cli" export-ics --file "$work/due20k.dat" --output "$work/kept.ics") >"$work/out" 2>"$work/err"
    [ $? = 1 ] || fail "export-ics --output under a file-size limit: status not 1"
    [ "$(cat "$work/kept.ics")" = $'alter Kalender\r' ] || fail "export-ics --output under a file-size limit changed the old file"
}
test_case "a calendar cut short on a full disk is no success" calendar_cut_short

# What stands in a writer's way beside the data file: the message names the real cause and
# the path it concerns, the status is 1, and the data file (and where a link points) is as it
# was. Each row starts in a fresh folder $d holding L.DAT; "nobody" rows run as another user
# (root only). Links in folders everyone may write (sticky, as /tmp) are followed only when
# they are the user's or the folder owner's; a file with two names is not split by a save.
in_a_writers_way() {
    chmod 711 "$work" # for nobody, to reach the rows' folder and the vCard
    # ... and the programs, which a build folder of mode 0700 (a clone in a mktemp folder) hides
    # from nobody: a copy of both, as gedenkor-cli finds its helper beside itself.
    mkdir -m 755 "$work/progs"
    cp "$cli" "$(dirname "$cli")/gedenkor-cli-helper" "$work/progs/"
    while IFS='|' read -r name user setup args text; do
        d=$work/writer && rm -rf "$d" && mkdir "$d" && chmod 755 "$d"
        printf 'Alt;A;;01;01;1960;3;1\r\n' >"$d/L.DAT" && chmod 666 "$d/L.DAT"
        mkdir -m 700 "$work/own" 2>/dev/null
        printf 'mein\n' >"$work/own/wichtig" && chmod 600 "$work/own/wichtig"
        as=()
        if [ "$user" = nobody ]; then
            [ "$(id -u)" = 0 ] || continue
            as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        fi
        program=$cli
        [ "$user" = nobody ] && program=$work/progs/gedenkor-cli
        eval "$setup"
        before=$(sha256sum "$d/L.DAT" "$work/own/wichtig")
        eval "set -- $args"
        "${as[@]}" "$program" "$@" >"$work/out" 2>"$work/err"
        got=$?
        [ "$got" = 1 ] || fail "$name: status $got, expected 1 ($(head -c 300 "$work/err"))"
        grep -qF -- "$text" "$work/err" || fail "$name: \"$text\" not said: $(head -c 400 "$work/err")"
        [ "$(sha256sum "$d/L.DAT" "$work/own/wichtig")" = "$before" ] || fail "$name: a file was changed"
    done <<ROWS
the lock path is a folder|root|mkdir "\$d/.L.DAT.lock"|import-vcard "$work/neu.vcf" --file "\$d/L.DAT"|die Sperrdatei "$work/writer/.L.DAT.lock" ist ein Ordner
the lock path is a link nowhere|root|ln -s /nonexistent "\$d/.L.DAT.lock"|import-vcard "$work/neu.vcf" --file "\$d/L.DAT"|die Sperrdatei "$work/writer/.L.DAT.lock" ist ein symbolischer Verweis
the lock path is a link to the data file|root|ln -s L.DAT "\$d/.L.DAT.lock"|import-vcard "$work/neu.vcf" --file "\$d/L.DAT"|die Sperrdatei "$work/writer/.L.DAT.lock" ist ein symbolischer Verweis
a folder where the data file may be written but no file made|nobody|chmod 555 "\$d"|import-vcard "$work/neu.vcf" --file "\$d/L.DAT"|die Sperrdatei "$work/writer/.L.DAT.lock" kann im Ordner "$work/writer" nicht angelegt werden: keine Berechtigung
another user's lock file of mode 0600 in a shared folder|nobody|chmod 1777 "\$d"; : >"\$d/.L.DAT.lock"; chmod 600 "\$d/.L.DAT.lock"|import-vcard "$work/neu.vcf" --file "\$d/L.DAT"|die Sperrdatei "$work/writer/.L.DAT.lock" gehört root und lässt sich nicht öffnen: keine Berechtigung. Wenn root gerade nichts speichert
a data file with two names|root|ln "\$d/L.DAT" "\$d/L2.DAT"|import-vcard "$work/neu.vcf" --file "\$d/L.DAT"|Die Datei "$work/writer/L.DAT" wird nicht gespeichert: sie hat 2 Namen
another user's link in a sticky folder, export-ics --output|root|chmod 1777 "\$d"; ln -s "$work/own/wichtig" "\$d/out.ics"; chown -h 65534:65534 "\$d/out.ics"|export-ics --file "\$d/L.DAT" --output "\$d/out.ics"|"$work/writer/out.ics" ist ein symbolischer Verweis von nobody im Ordner "$work/writer", in den alle schreiben dürfen
another user's link as the data file in a sticky folder|root|chmod 1777 "\$d"; cp "\$d/L.DAT" "$work/own/wichtig"; ln -s "$work/own/wichtig" "\$d/M.DAT"; chown -h 65534:65534 "\$d/M.DAT"|import-vcard "$work/neu.vcf" --file "\$d/M.DAT"|"$work/writer/M.DAT" ist ein symbolischer Verweis von nobody
no folder for export-csv --output|root|:|export-csv --file "\$d/L.DAT" --output "\$d/kein/x.csv"|Die Datei "$work/writer/kein/x.csv" kann nicht angelegt werden: den Ordner "$work/writer/kein" gibt es nicht
no folder for add --file|root|:|add Muster Erika --date 01.02. --file "\$d/kein/Ordner/L.DAT"|Die Datei "$work/writer/kein/Ordner/L.DAT" kann nicht angelegt werden: den Ordner "$work/writer/kein" gibt es nicht
ROWS
    chmod 700 "$work"
}
test_case "what stands in a writer's way: the real cause, nothing changed" in_a_writers_way

# The user's own link there, and another user's link in a folder that is not shared, are
# followed as before.
links_followed() {
    mkdir -p -m 700 "$work/own"
    for owner in 0 65534; do
        d=$work/writer && rm -rf "$d" && mkdir "$d"
        [ "$owner" = 0 ] && chmod 1777 "$d"
        ln -s "$work/own/calendar.ics" "$d/out.ics" && chown -h "$owner" "$d/out.ics" 2>/dev/null
        run 0 "$cli" export-ics --file "$sample" --output "$d/out.ics"
        grep -q '^BEGIN:VCALENDAR' "$work/own/calendar.ics" || fail "a link of user $owner not followed"
        rm -f "$work/own/calendar.ics"
    done
}
test_case "the user's own link, another user's in a folder not shared: followed" links_followed


without_file() {
    if "$cli" --version | grep -q '^Datendatei: im Datenordner'; then
        # A build for a system-wide install: without --file, the user's data folder.
        mkdir -p "$work/xdg/gedenkor"
        cp "$data/check-2024-03-13.dat" "$work/xdg/gedenkor/GEDENKOR.DAT"
        (cd / && XDG_DATA_HOME=$work/xdg "$cli" check --date 2024-03-13 >"$work/out" 2>"$work/err")
        cmp -s "$work/out" "$data/check-2024-03-13.expected" || fail "data file in \$XDG_DATA_HOME/gedenkor not found ($(cat "$work/err"))"
    else
        # Without --file: GEDENKOR.DAT beside the real program, also when started through a link.
        mkdir -p "$work/prog" "$work/bin"
        cp "$cli" "$work/prog/gedenkor-cli"
        ln -s "$work/prog/gedenkor-cli" "$work/bin/gedenkor-cli"
        cp "$data/check-2024-03-13.dat" "$work/prog/GEDENKOR.DAT"
        (cd / && "$work/bin/gedenkor-cli" check --date 2024-03-13 >"$work/out" 2>"$work/err")
        cmp -s "$work/out" "$data/check-2024-03-13.expected" || fail "through a link: data file beside the program not found ($(cat "$work/err"))"
    fi
}
test_case "without --file: the data file of the build's rule" without_file

# Without --date: today's date of the system clock.
without_date() {
    if command -v faketime >/dev/null; then
        printf 'A;B;X;25;12;1960;3;1\r\n' >"$work/dec.dat"
        LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 FAKETIME='@2026-12-24 23:59:00' "$cli" check --file "$work/dec.dat" >"$work/out" 2>"$work/err"
        grep -q "hat morgen (Freitag) X ! (25.12.1960)  66 Jahr(e)" "$work/out" || fail "system date not used: $(cat "$work/out" "$work/err")"
    fi
}
test_case "without --date: the system clock's day" without_date

passed cli
