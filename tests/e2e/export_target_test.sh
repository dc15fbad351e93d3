#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Where export-csv and export-ics write: never over the list itself, however the --output
# names it (the same name, a symbolic link, a hard link, the list given through a link),
# and a new export file as private as the list (a 0600 list gives a 0600 table and calendar).
set -u
cli=$1
. "$(dirname "$0")/testlib.sh"

list=$work/L.DAT
printf 'Muster;Erika;Geburtstag;12;08;1964;3;1\r\n' >"$work/list.expected"

# Each row: how the case names list and output, relative to $work.
same_file_is_refused() {
    local verb row file output
    while IFS='|' read -r row file output; do
        for verb in export-csv export-ics; do
            rm -rf "$work/d" && mkdir "$work/d"
            cp "$work/list.expected" "$work/d/L.DAT"
            ln -s L.DAT "$work/d/link.dat"
            # A second name only where the row asks for one: the save refuses such a list anyway.
            [ "$output" = hard.dat ] && ln "$work/d/L.DAT" "$work/d/hard.dat"
            run 1 "$cli" "$verb" --file "$work/d/$file" --output "$work/d/$output"
            grep -qF "\"$work/d/$output\" ist die Liste \"$work/d/$file\" selbst: der Export würde sie ersetzen." \
                "$work/err" || fail "$verb, $row: $(cat "$work/err")"
            [ -s "$work/out" ] && fail "$verb, $row: said on stdout: $(cat "$work/out")"
            cmp -s "$work/d/L.DAT" "$work/list.expected" || fail "$verb, $row: the list changed: $(cat "$work/d/L.DAT")"
            [ -L "$work/d/link.dat" ] || fail "$verb, $row: the link was replaced"
            ls -a "$work/d" | grep -q '\.tmp$' && fail "$verb, $row: a temporary file was left: $(ls -a "$work/d")"
        done
    done <<'ROWS'
the same name|L.DAT|L.DAT
the same file by another spelling|L.DAT|./L.DAT
a symbolic link to the list|L.DAT|link.dat
the list through a link, the output its file|link.dat|L.DAT
a hard link of the list|L.DAT|hard.dat
ROWS
}
test_case "an output that is the list is refused and nothing is written" same_file_is_refused

# Each row: the umask, the list's mode, and the mode a new export gets.
new_exports_are_as_private_as_the_list() {
    local verb mask mode want got
    while read -r mask mode want; do
        for verb in export-csv export-ics; do
            rm -rf "$work/d" && mkdir "$work/d"
            cp "$work/list.expected" "$work/d/L.DAT"
            chmod "$mode" "$work/d/L.DAT"
            (umask "$mask" && exec "$cli" "$verb" --file "$work/d/L.DAT" --output "$work/d/new") >"$work/out" 2>"$work/err" ||
                fail "$verb, umask $mask, list $mode: $(cat "$work/err")"
            got=$(stat -c %a "$work/d/new")
            [ "$got" = "$want" ] || fail "$verb, umask $mask, list $mode: the new export is $got, not $want"
        done
    done <<'ROWS'
022 600 600
022 640 640
022 644 644
077 644 600
002 666 664
022 400 600
ROWS
}
test_case "a new export is as private as the list" new_exports_are_as_private_as_the_list

# An export that replaces a file keeps that file's own mode, as every save does.
replaced_exports_keep_their_mode() {
    local verb
    for verb in export-csv export-ics; do
        rm -rf "$work/d" && mkdir "$work/d"
        cp "$work/list.expected" "$work/d/L.DAT"
        chmod 600 "$work/d/L.DAT"
        : >"$work/d/old"
        chmod 644 "$work/d/old"
        run 0 "$cli" "$verb" --file "$work/d/L.DAT" --output "$work/d/old"
        [ "$(stat -c %a "$work/d/old")" = 644 ] || fail "$verb: the replaced file is $(stat -c %a "$work/d/old")"
        [ -s "$work/d/old" ] || fail "$verb: nothing was written"
    done
}
test_case "an export over another file keeps its mode" replaced_exports_keep_their_mode

passed export_target
