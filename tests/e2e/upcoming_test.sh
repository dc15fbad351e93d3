#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# gedenkor-cli upcoming and the --json documents as scripts meet them: the lines, the JSON
# read by Python's parser, the summary of skipped lines, errors and exit status, and the
# check and upcoming telling the same story.
set -u
cli=$1
python=$2
data=$3
. "$(dirname "$0")/testlib.sh"

# The list most cases read: hits on 14 and 20 March, two lines without a valid date.
printf 'Zeta;Zora;Geburtstag;20;03;1960;3;1\r\nkaputt\r\nM\x81ller;J\x94rg;;14;03;;3;1\r\nA;B;X;32;03;1960;3;1\r\nAlpha;Anton;Hochzeitstag;14;03;1990;0;0\r\n' >"$work/mixed.dat"

# The lines, by date, in file order within a day; a line the check never reports is
# skipped with one summary line on stderr.
lines_by_date() {
    run 0 "$cli" upcoming --date 2024-03-13 --days 7 --file "$work/mixed.dat"
    cat >"$work/expected" <<'EOF'
Do 14.03.2024  morgen        Jörg Müller               irgendeinen Jahrestag
Do 14.03.2024  morgen        Anton Alpha               Hochzeitstag           wird 34
Mi 20.03.2024  in 7 Tagen    Zora Zeta                 Geburtstag             wird 64
EOF
    cmp -s "$work/out" "$work/expected" || fail "upcoming lines: $(diff "$work/out" "$work/expected")"
    [ "$(cat "$work/err")" = "gedenkor-cli: 2 Zeilen ohne gültiges Datum übersprungen." ] || fail "summary: $(cat "$work/err")"
}
test_case "the lines, by date, in file order within a day; lines never reported skipped with one summary" lines_by_date

# Nothing within the days: one line that says so, status 0.
nothing_within() {
    run 0 "$cli" upcoming --date 2024-03-13 --days 0 --file "$work/mixed.dat"
    [ "$(cat "$work/out")" = "Heute steht kein Jubiläum an." ] || fail "nothing today: $(cat "$work/out")"
}
test_case "nothing within the days: one line that says so, status 0" nothing_within

# The JSON document: what the lines say, and the stored texts; age null without a year.
json_document() {
    run 0 "$cli" upcoming --date 2024-03-13 --days 7 --file "$work/mixed.dat" --json
    "$python" - "$work/out" <<'PY' || fail "upcoming --json"
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
assert d["today"] == "2024-03-13" and d["within_days"] == 7 and d["skipped"] == 2, d
e = d["entries"]
assert [x["first_name"] for x in e] == ["Jörg", "Anton", "Zora"], e
assert e[0] == {"date": "2024-03-14", "weekday": "Donnerstag", "days": 1, "surname": "Müller", "first_name": "Jörg",
                "kind": "", "day": "14", "month": "03", "year": "", "age": None}, e[0]
assert [x["age"] for x in e] == [None, 34, 64] and [x["days"] for x in e] == [1, 1, 7], e
PY
}
test_case "the JSON document: what the lines say, the stored texts; age null without a year" json_document

# Texts that JSON must escape come back as they were; control characters stay control characters.
json_escaping() {
    printf 'Q"uote\\Back;T\tab\x1b[31m;Art\x7f;14;03;1960;3;1\r\n' >"$work/escape.dat"
    run 0 "$cli" upcoming --date 2024-03-13 --days 1 --file "$work/escape.dat" --json
    "$python" - "$work/out" <<'PY' || fail "upcoming --json escaping"
import json, sys
e = json.load(open(sys.argv[1], encoding="utf-8"))["entries"][0]
assert (e["surname"], e["first_name"], e["kind"]) == ('Q"uote\\Back', "T\tab\x1b[31m", "Art\x7f"), e
PY
    grep -q $'\x1b' "$work/out" && fail "an escape character reached the JSON text"
}
test_case "texts that JSON must escape come back as they were" json_escaping

# check --json holds the check's own lines, and the notice when nothing is due.
check_json() {
    run 0 "$cli" check --date 2024-03-13 --file "$data/check-2024-03-13.dat" --json
    "$python" - "$work/out" "$data/check-2024-03-13.expected" <<'PY' || fail "check --json"
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
lines = open(sys.argv[2], encoding="utf-8").read().splitlines()
assert d["today"] == "2024-03-13" and d["notice"] is None, d
assert [l for h in d["hits"] for l in (h["name"], h["detail"])] == lines, d["hits"]
for h in d["hits"]:
    assert ("hatte " if h["days"] < 0 else "hat ") in h["detail"] and f"({h['weekday']})" in h["detail"], h
    assert h["detail"].endswith(f"  {h['age']} Jahr(e)") if h["age"] is not None else h["detail"].endswith(")"), h
PY
}
test_case "check --json holds the check's own lines, and the notice when nothing is due" check_json

# Without a year (Jörg's entry) the detail line ends after the date and the age is null.
check_json_yearless() {
    run 0 "$cli" check --date 2024-03-13 --file "$work/mixed.dat" --json
    "$python" - "$work/out" <<'PY' || fail "check --json without a year"
import json, sys
h = {x["name"]: x for x in json.load(open(sys.argv[1], encoding="utf-8"))["hits"]}
assert h["Jörg Müller"]["detail"] == "hat morgen (Donnerstag) irgendeinen Jahrestag ! (14.03.)", h
assert h["Jörg Müller"]["age"] is None and len(h) == 1, h
PY
    run 0 "$cli" check --date 2023-12-15 --file "$work/mixed.dat" --json
    "$python" - "$work/out" <<'PY' || fail "check --json, nothing due"
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
assert d["hits"] == [] and d["notice"].startswith("Innerhalb der eingestellten Vor und Rücklaufzeiten"), d
PY
}
test_case "check --json without a year: the detail line ends after the date, the age is null" check_json_yearless

# An entry whose DaysAhead reaches its days left is in both, on the same day with the same age.
check_and_upcoming() {
    printf 'A;Anna;X;15;03;1960;5;1\r\nB;Bert;X;01;01;1970;3;1\r\nC;Carl;X;29;02;1980;30;1\r\nD;Dora;X;13;03;2000;0;0\r\n' >"$work/both.dat"
    for day in 2024-03-13 2023-02-20 2026-12-31; do
        run 0 "$cli" check --date $day --file "$work/both.dat" --json
        mv "$work/out" "$work/check.json"
        run 0 "$cli" upcoming --date $day --days 366 --file "$work/both.dat" --json
        "$python" - "$work/check.json" "$work/out" "$work/both.dat" <<'PY' || fail "check and upcoming on $day"
import json, sys
check = json.load(open(sys.argv[1], encoding="utf-8"))["hits"]
upcoming = json.load(open(sys.argv[2], encoding="utf-8"))["entries"]
ahead = {l.split(";")[1]: int(l.split(";")[6]) for l in open(sys.argv[3], newline="").read().split("\r\n") if l}
key = lambda x: (x["first_name"], x["date"], x["days"], x["age"])
coming = sorted(key(h) for h in check if h["days"] >= 0)
assert coming, check
assert coming == sorted(key(e) for e in upcoming if e["days"] <= ahead[e["first_name"]]), (coming, upcoming)
PY
    done
}
test_case "an entry whose days ahead reach its day is in check and upcoming alike" check_and_upcoming

# The Waybar module of the README: the text, the tooltip and the class it makes.
waybar() {
    command -v jq >/dev/null || fatal "jq missing (scripts/setup.sh installs it)"
    PATH="$(dirname "$cli"):$PATH" "$(dirname "$0")/../../resources/statusbar/gedenkor-waybar" --date 2024-03-13 \
        --file "$work/mixed.dat" >"$work/waybar" 2>"$work/err"
    printf '%s\n' '{"text":"Jubiläen: 3","tooltip":"14.03. Jörg Müller: Jahrestag morgen\n14.03. Anton Alpha: Hochzeitstag morgen, wird 34\n20.03. Zora Zeta: Geburtstag in 7 Tagen, wird 64","class":"bald"}' >"$work/waybar.expected"
    cmp -s "$work/waybar" "$work/waybar.expected" || fail "waybar module: $(cat "$work/waybar" "$work/err")"
}
test_case "the Waybar module of the README: the text, the tooltip, the class" waybar

# Waybar reads the tooltip as Pango markup: names and kinds stay text.
waybar_markup() {
    printf 'M&ller;<b>Otto</b>;<i>Tag</i>;14;03;1960;3;1\r\n' >"$work/markup.dat"
    PATH="$(dirname "$cli"):$PATH" "$(dirname "$0")/../../resources/statusbar/gedenkor-waybar" --date 2024-03-13 \
        --file "$work/markup.dat" >"$work/waybar" 2>"$work/err"
    [ "$(jq -r .tooltip "$work/waybar")" = '14.03. &lt;b&gt;Otto&lt;/b&gt; M&amp;ller: &lt;i&gt;Tag&lt;/i&gt; morgen, wird 64' ] ||
        fail "waybar module: markup in a name not escaped: $(cat "$work/waybar" "$work/err")"
}
test_case "Waybar reads the tooltip as Pango markup: names and kinds stay text" waybar_markup

# A list it cannot read is a failure a status bar can see, with the reason on stderr.
waybar_failure() {
    PATH="$(dirname "$cli"):$PATH" "$(dirname "$0")/../../resources/statusbar/gedenkor-waybar" \
        --file "$work/fehlt.dat" >"$work/waybar" 2>"$work/err"
    rc=$?
    [ "$rc" -ne 0 ] || fail "waybar module on a missing list: status 0"
    grep -q "nicht gefunden" "$work/err" || fail "waybar module on a missing list: $(cat "$work/err")"
}
test_case "a list it cannot read is a failure a status bar can see, with the reason on stderr" waybar_failure

# Errors as the check has them: missing file 1, wrong arguments 2 with the usage line.
errors() {
    run 1 "$cli" upcoming --file "$work/fehlt.dat"
    [ -s "$work/out" ] && fail "missing file: stdout not empty"
    grep -q "nicht gefunden" "$work/err" || fail "missing file: $(cat "$work/err")"
    for days in 367 -1 abc "" 1.5; do
        run 2 "$cli" upcoming --days "$days" --file "$work/mixed.dat"
        grep -q "upcoming" "$work/err" || fail "--days $days: no usage line"
    done
    run 2 "$cli" upcoming --date 2024-02-30 --file "$work/mixed.dat"
    run 2 "$cli" upcoming extra --file "$work/mixed.dat"
    run 0 "$cli" upcoming --help
    grep -q -- "--days" "$work/out" || fail "upcoming --help does not name --days"
}
test_case "errors as the check has them: a missing file 1, wrong arguments 2" errors

passed upcoming
