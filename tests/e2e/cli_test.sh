#!/bin/bash
# gedenkor-cli as a user runs it: output, exit status, errors, the file beside the program.
set -u
cli=$1
data=$2
. "$(dirname "$0")/testlib.sh"

# The worked examples of 13 March 2024, in file order, exactly.
run 0 "$cli" check --date 2024-03-13 --file "$data/worked-2024-03-13.dat"
cmp -s "$work/out" "$data/worked-2024-03-13.expected" || fail "worked examples differ: $(diff "$work/out" "$data/worked-2024-03-13.expected")"
[ -s "$work/err" ] && fail "stderr not empty on success"

# Nothing due: the notice alone, UTF-8, LF.
printf 'Muster;Otto;Geburtstag;05;02;1960;60;1\r\n' >"$work/none.dat"
run 0 "$cli" check --date 2023-12-15 --file "$work/none.dat"
printf 'Innerhalb der eingestellten Vor und R\xc3\xbccklaufzeiten sind keine Termine vorhanden\n' >"$work/notice"
cmp -s "$work/out" "$work/notice" || fail "notice line differs: $(od -c "$work/out" | head)"

# Empty file: the notice too.
: >"$work/empty.dat"
run 0 "$cli" check --date 2024-03-13 --file "$work/empty.dat"
cmp -s "$work/out" "$work/notice" || fail "empty file should give the notice"

# CP850 names come out as UTF-8; control characters never reach the terminal.
printf 'M\x81ller;J\x94rg\x1b[31m;Namenstag;13;03;1960;3;1\r\n' >"$work/cp850.dat"
run 0 "$cli" check --date 2024-03-13 --file "$work/cp850.dat"
printf 'J\xc3\xb6rg\xef\xbf\xbd[31m M\xc3\xbcller\nhat heute (Mittwoch) Namenstag ! (13.03.1960)  64 Jahr(e)\n' >"$work/cp850.expected"
cmp -s "$work/out" "$work/cp850.expected" || fail "CP850 output differs: $(od -c "$work/out" | head)"

# Missing file: one German line naming the path, status 1, nothing on stdout.
run 1 "$cli" check --date 2024-03-13 --file "$work/fehlt.dat"
[ -s "$work/out" ] && fail "stdout not empty for a missing file"
[ "$(wc -l <"$work/err")" = 1 ] || fail "missing file: expected one line on stderr"
grep -q "$work/fehlt.dat" "$work/err" || fail "missing file: path not named"
grep -q "nicht gefunden" "$work/err" || fail "missing file: message not German"

# A folder under the file's name is an error, not a hang or a crash.
mkdir "$work/ordner.dat"
run 1 "$cli" check --date 2024-03-13 --file "$work/ordner.dat"
grep -q "ordner.dat" "$work/err" || fail "folder: path not named"

# A date that cannot be encoded: January looked for in the year 10000.
printf 'A;B;X;01;01;1960;3;1\r\n' >"$work/jan.dat"
run 1 "$cli" check --date 9999-12-31 --file "$work/jan.dat"
[ -s "$work/err" ] || fail "year 10000: no message"

# A file large enough to be checked in several stretches gives the lines of a check from the
# first line to the last, in file order.
cp "$data/worked-2024-03-13.dat" "$work/big.dat"
cp "$data/worked-2024-03-13.expected" "$work/big.expected"
for _ in $(seq 15); do # 2^15 copies, 13 MB
    cat "$work/big.dat" "$work/big.dat" >"$work/twice" && mv "$work/twice" "$work/big.dat"
    cat "$work/big.expected" "$work/big.expected" >"$work/twice" && mv "$work/twice" "$work/big.expected"
done
run 0 "$cli" check --date 2024-03-13 --file "$work/big.dat"
cmp -s "$work/out" "$work/big.expected" || fail "large file: output differs from the file-order check"
# ... and an error in a later stretch comes after every line before it, and nothing after.
{
    yes 'A;B;X;31;12;1960;3;1' | head -n 300000 | sed 's/$/\r/'
    printf 'A;B;X;01;01;1960;3;1\r\n'
    yes 'A;B;X;31;12;1960;3;1' | head -n 1000
} >"$work/big-error.dat"
run 1 "$cli" check --date 9999-12-31 --file "$work/big-error.dat"
[ "$(wc -l <"$work/out")" = 600000 ] || fail "large file with an error: $(wc -l <"$work/out") lines before it, expected 600000"
[ -s "$work/err" ] || fail "large file with an error: no message"

# Wrong arguments: a usage line, status 2.
run 2 "$cli"
run 2 "$cli" check --date 2024-02-30
grep -q "Aufruf:" "$work/err" || fail "bad date: no usage line"
run 2 "$cli" check --datum 2024-03-13
run 2 "$cli" check --file
run 2 "$cli" pruefen
run 0 "$cli" --help
grep -q "check" "$work/out" || fail "--help says nothing about check"
run 0 "$cli" --version
grep -Eq '^gedenkor-cli [0-9]+\.[0-9]+' "$work/out" || fail "--version"

# Without --file: GEDENKOR.DAT beside the real program, also when started through a link.
mkdir -p "$work/prog" "$work/bin"
cp "$cli" "$work/prog/gedenkor-cli"
ln -s "$work/prog/gedenkor-cli" "$work/bin/gedenkor-cli"
cp "$data/worked-2024-03-13.dat" "$work/prog/GEDENKOR.DAT"
(cd / && "$work/bin/gedenkor-cli" check --date 2024-03-13 >"$work/out" 2>"$work/err")
cmp -s "$work/out" "$data/worked-2024-03-13.expected" || fail "through a link: data file beside the program not found ($(cat "$work/err"))"

# Without --date: today's date of the system clock.
if command -v faketime >/dev/null; then
    printf 'A;B;X;25;12;1960;3;1\r\n' >"$work/dec.dat"
    faketime '2026-12-24 23:59:00' "$cli" check --file "$work/dec.dat" >"$work/out" 2>"$work/err"
    grep -q "hat morgen (Freitag) X ! (25.12.1960)  66 Jahr(e)" "$work/out" || fail "system date not used: $(cat "$work/out" "$work/err")"
fi

passed cli
