#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# The editor's save beside other writers of the data file, the real program in a real X
# window (Xvfb, no window manager) beside the real gedenkor-cli: "Ja" to a conflict
# overrides only the conflicting entry and keeps the rest of what came from elsewhere; a
# file emptied or removed meanwhile is asked about before anything is saved; an entry
# changed elsewhere is named as changed; while another writer holds the lock the window
# shows that it waits, is drawn and takes no input. The boxes' texts are read as a screen
# reader reads them (AT-SPI); the script runs on a session bus of its own.
set -u
[ -n "${TRACE:-}" ] && set -x
program=$1
cli=$2
. "$(dirname "$0")/testlib.sh"
. "$(dirname "$0")/editorlib.sh"
start_accessibility

four='Anton;A;;01;01;1960;3;1\r\nBerta;B;;02;02;1961;3;1\r\nCaesar;C;;03;03;1962;3;1\r\nDora;D;;04;04;1963;3;1\r\n'
neu='Neu;;;01;01;1960;3;1\r\n'
card() { printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:%s;%s;;;\r\nFN:%s %s\r\nBDAY:%s\r\nEND:VCARD\r\n' "$1" "$2" "$2" "$1" "$3"; }
{ card Ida I 1970-05-06; card Jakob J 1971-07-08; } >"$work/two.vcf"
data=$work/GEDENKOR.DAT
xscreen=$e2e/xscreen.py
# The bottom strip left of OK, where the waiting editor says that it waits.
text_strip='8 413 540 26'
# held: another process holds the writers' lock of the data file.
held() { ! flock -n "$work/.GEDENKOR.DAT.lock" true; }
cursor_is_not() { [ "$("$xscreen" cursor)" != "$1" ]; }
strip_is_not() { [ "$("$xscreen" look "$editor" $text_strip)" != "$1" ]; }
# drawn_again: no pixel of the magenta window laid over the editor is left in it ($left).
drawn_again() {
    left=$("$xscreen" magenta "$editor")
    [ "$left" = 0 ]
}
# elsewhere FROM TO: another program rewrites a line of the file (sed writes a new file and
# renames it, as a writer does).
elsewhere() { sed -i "s/^$1/$2/" "$data"; }
# add_entry NAME: a new entry with that surname, typed into Name.
add_entry() {
    click "$editor" $add_button
    xdotool type --delay 30 "$1"
    settled "$editor" || fail "the editor did not answer after \"$1\" was typed"
}
# has TEXT WHAT: the box text holds TEXT.
has() { grep -qF -- "$1" <<<"$text" || fail "$2: \"$1\" not in: $text"; }
hasnt() { ! grep -qF -- "$1" <<<"$text" || fail "$2: \"$1\" in: $text"; }

start_main

# Berta renamed and "Neu" added in the window; meanwhile an import adds two entries and
# another program changes Berta's year. The question names Berta alone; "Ja" keeps the
# window's Berta and both imported entries, and the notice names them.
conflict_yes() {
    printf "$four" >"$data"
    open_editor
    click "$editor" $(row 1)
    click "$editor" $name_field
    xdotool key ctrl+a
    xdotool type --delay 30 'Bertha'
    add_entry Neu
    "$cli" import-vcard "$work/two.vcf" --file "$data" >/dev/null 2>"$work/cli.err" || fail "import: $(cat "$work/cli.err")"
    elsewhere 'Berta;B;;02;02;1961;' 'Berta;B;;02;02;1999;'
    click "$editor" $ok_button
    text=$(box_text Warnung) || fatal "no question after a conflicting change"
    has '(B Berta am 02.02.1961)' "conflict question"
    hasnt 'Ida' "conflict question"
    answer Warnung Return || fail "question not answered"
    text=$(box_text Hinweis) || fail "no notice of what came from elsewhere"
    has '2 Einträge hinzugekommen (I Ida, Geburtstag am 06.05.1970; J Jakob, Geburtstag am 08.07.1971)' "notice after Ja"
    answer Hinweis Return
    gone 'Datenbank' || fail "editor still open after Ja"
    file_is 'Anton;A;;01;01;1960;3;1\r\nBertha;B;;02;02;1961;3;1\r\nCaesar;C;;03;03;1962;3;1\r\nDora;D;;04;04;1963;3;1\r\nIda;I;Geburtstag;06;05;1970;3;1\r\nJakob;J;Geburtstag;08;07;1971;3;1\r\n'"$neu" ||
        fail "after Ja to the conflict: $(cat -A "$data")"
}
test_case "Ja to a conflict keeps the window's entry and what came from elsewhere" conflict_yes

# Twelve entries; the file is emptied while the window adds one. OK asks, naming the
# count; "Nein" writes nothing and leaves the window open. Then the file is removed: OK
# asks again, and "Ja" saves the window's twelve entries and the new one.
emptied_removed() {
    twelve=
    for i in $(seq -w 1 12); do twelve+="Eintrag$i;E;;01;01;1960;3;1\\r\\n"; done
    printf "$twelve" >"$data"
    open_editor
    : >"$data"
    add_entry Neu
    click "$editor" $ok_button
    text=$(box_text Warnung) || fail "no question after the file was emptied"
    has 'Keiner der 12 Einträge, die beim Öffnen gelesen wurden, ist noch in der Datei' "question for an emptied file"
    answer Warnung Escape || fail "the question for an emptied file was not answered"
    settled "$editor" || fail "the editor did not answer after Nein"
    [ -s "$data" ] && fail "Nein to the emptied file wrote: $(cat -A "$data")"
    [ -n "$(shown 'Datenbank')" ] || fail "editor closed after Nein"
    rm "$data"
    click "$editor" $ok_button
    text=$(box_text Warnung) || fail "no question after the file was removed"
    has 'Keiner der 12 Einträge, die beim Öffnen gelesen wurden, ist noch in der Datei' "question for a removed file"
    answer Warnung Return
    gone 'Datenbank' || fail "editor still open after Ja"
    file_is "$twelve$neu" || fail "after Ja to the removed file: $(cat -A "$data" 2>&1)"
}
test_case "an emptied file is asked about and Nein writes nothing; a removed one, and Ja saves" emptied_removed

# An entry changed elsewhere is named once, as changed; one removed and one added there
# are named as such.
named_in_notice() {
    printf "$four" >"$data"
    open_editor
    add_entry Neu
    elsewhere 'Dora;D;;04;04;1963;' 'Dora;D;;04;04;1999;'
    elsewhere 'Caesar;C;;03;03;1962;3;1' 'Xaver;X;;05;05;1965;3;1'
    click "$editor" $ok_button
    text=$(box_text Hinweis) || fail "no notice of what came from elsewhere"
    has '1 Eintrag geändert (D Dora am 04.04.1999)' "notice of a change"
    has '1 Eintrag hinzugekommen (X Xaver am 05.05.1965)' "notice of an addition"
    has '1 Eintrag entfernt (C Caesar am 03.03.1962)' "notice of a removal"
    [ "$(grep -o 'D Dora' <<<"$text" | wc -l)" = 1 ] || fail "D Dora named more than once: $text"
    answer Hinweis Return
    file_is 'Anton;A;;01;01;1960;3;1\r\nBerta;B;;02;02;1961;3;1\r\nDora;D;;04;04;1999;3;1\r\n'"$neu"'Xaver;X;;05;05;1965;3;1\r\n' ||
        fail "merged save: $(cat -A "$data")"
}
test_case "an entry changed, removed or added elsewhere is named once in the notice" named_in_notice

# OK while another writer holds the lock: the window shows that it waits (a busy cursor
# and a short text), keeps repainting (a window laid over it and taken away leaves nothing
# of itself) and takes no input (OK again, "add" and a close request do nothing); once the
# lock is free it saves once and closes.
waits_for_lock() {
    printf "$four" >"$data"
    open_editor
    add_entry Neu
    rm -f "$work/let-go"
    flock "$work/.GEDENKOR.DAT.lock" sh -c 'for i in $(seq 300); do [ -e "$0/let-go" ] && exit; sleep 0.05; done' "$work" &
    holder=$!
    until_true 10 held || fail "the other writer did not take the lock"
    xdotool mousemove --window "$editor" $ok_button
    settled "$editor" || fail "the editor did not answer after the pointer came to OK"
    arrow=$("$xscreen" cursor)
    strip=$("$xscreen" look "$editor" $text_strip)
    click "$editor" $ok_button
    until_true 10 cursor_is_not "$arrow" || fail "the cursor does not show that the editor waits"
    until_true 10 strip_is_not "$strip" || fail "no text in the bottom strip while the editor waits"
    "$xscreen" cover "$editor"
    until_true 10 drawn_again || fail "the waiting editor was not drawn again ($left pixels of the window laid over it left)"
    click "$editor" $ok_button
    click "$editor" $add_button
    xdotool type --delay 30 'Doppelt'
    "$e2e/xclose.py" "$editor"
    settled "$editor" || fail "the waiting editor did not answer the close request's round trip"
    [ -n "$(shown 'Datenbank')" ] || fail "the editor closed while it waited for the lock"
    touch "$work/let-go"
    wait "$holder"
    gone 'Datenbank' || fail "editor still open after the lock was let go"
    file_is "$four$neu" || fail "the save after the wait: $(cat -A "$data")"
    [ -z "$(shown '^Warnung$')$(shown '^Hinweis$')" ] || fail "a box after the wait"
    [ -n "$(shown 'Datenbank')" ] && fail "editor open again"
}
test_case "while another writer holds the lock the editor waits, is drawn and takes no input" waits_for_lock

kill -0 "$pid" 2>/dev/null || fatal "program ended"
stop
passed "editor merge"
