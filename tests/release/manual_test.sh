#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#
# The manual pages as man and lintian read them (no warnings, a whatis line), their
# version, and the verbs and options they describe against what gedenkor-cli --help and
# each VERB --help list: neither may name one the other lacks.
set -u
cli=$1
man_dir=$2
version=$3
date=$4
. "$(dirname "$0")/surface.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

for page in "$man_dir/gedenkor.1" "$man_dir/gedenkor-cli.1" "$man_dir/gedenkor-waybar.1"; do
    # What lintian runs for manpage-has-errors-from-man.
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$work/warn"
    [ -s "$work/warn" ] && fail "$page: $(cat "$work/warn")"
    lexgrog "$page" >"$work/whatis" 2>&1 || fail "$page has no whatis line: $(cat "$work/whatis")"
    grep -q "^\.TH [^ ]* 1 $date \"Gedenkor $version\"" "$page" || fail "$page: .TH does not name $date and version $version"
    grep -q '@[A-Z_]*@' "$page" && fail "$page: a placeholder was not replaced: $(grep -o '@[A-Z_]*@' "$page" | head -1)"
done

page=$man_dir/gedenkor-cli.1
help_verbs "$cli" >"$work/help-verbs"
page_verbs "$page" >"$work/page-verbs"
[ -s "$work/help-verbs" ] || fail "no verbs found in gedenkor-cli --help; has its layout changed?"
diff "$work/help-verbs" "$work/page-verbs" >"$work/d" || fail "verbs of --help (<) and the page (>) differ: $(cat "$work/d")"
help_options "$cli" >"$work/help-options"
page_options "$page" >"$work/page-options"
missing=$(comm -23 "$work/help-options" "$work/page-options")
[ -z "$missing" ] || fail "options of --help missing in the page: $missing"

# Each verb's options (from its own help, or its usage line) and the page's section of it
# are the same set.
while read -r verb; do
    page_options "$page" "$verb" | grep -vx -- --help >"$work/page-verb"
    verb_options "$cli" "$verb" >"$work/help-verb"
    diff "$work/help-verb" "$work/page-verb" >"$work/d" ||
        fail "options of $verb (<) and of its page section (>) differ: $(cat "$work/d")"
done <"$work/help-verbs"

# Every JSON key the program writes is described in the page: in its JSON section or in the
# section of the verb that writes it, as a bold word of a line of its own (.B, .BR, .TP).
printf 'Beispiel;Anna;Geburtstag;14;03;1960;3;1\r\nOhnejahr;Otto;;15;03;;3;1\r\n' >"$work/json.dat"
while read -r verb; do
    verb_options "$cli" "$verb" | grep -qx -- --json || continue
    args=("$verb" --json --file "$work/json.dat")
    verb_options "$cli" "$verb" | grep -qx -- --date && args+=(--date 2024-03-13)
    "$cli" "${args[@]}" >"$work/json.out" 2>"$work/json.err" ||
        { fail "$verb --json on a two-line list failed: $(cat "$work/json.err")"; continue; }
    /usr/bin/python3 - "$work/json.out" >"$work/keys" <<'PY' || fail "$verb --json: not one JSON document"
import json, sys
def keys(v):
    if isinstance(v, dict):
        for k, x in v.items():
            yield k
            yield from keys(x)
    elif isinstance(v, list):
        for x in v:
            yield from keys(x)
print("\n".join(sorted(set(keys(json.load(open(sys.argv[1], encoding="utf-8")))))))
PY
    [ -s "$work/keys" ] || fail "$verb --json wrote no keys"
    page_text "$page" | awk -v verb="$verb" '/^\.SH /{j=($2=="JSON")} /^\.S[HS] /{t=$0; gsub(/"/,"",t); split(t,w," "); v=(w[1]==".SS" && w[2]==verb)} (j||v) && /^\.(B|BR|TP) /' |
        tr -c 'a-z_\n' ' ' | tr ' ' '\n' | sort -u >"$work/page-words"
    missing=$(comm -23 "$work/keys" "$work/page-words" | tr '\n' ' ')
    [ -z "$missing" ] || fail "JSON keys of $verb missing in the page: $missing"
done <"$work/help-verbs"

# The data file rule the page describes is the one the program reports.
if "$cli" --version | grep -q Datenordner; then
    grep -q 'XDG_DATA_HOME/gedenkor/GEDENKOR.DAT' "$page" || fail "user build, but the page does not name \$XDG_DATA_HOME/gedenkor"
else
    grep -q 'im Ordner des Programms' "$man_dir/gedenkor.1" || fail "program-folder build, but gedenkor(1) does not say so"
fi

[ "$fails" = 0 ] && echo "manual pages agree with gedenkor-cli"
exit $((fails > 0))
