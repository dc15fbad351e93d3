#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# The real program from the keyboard alone (xdotool keys, no clicks), in a real X server with
# no window manager or, with "openbox" as second argument, under openbox: every window is
# opened, used and closed by its keys, and the data file shows what the keys did.
set -u
program=$1
manager=${2:-}
. "$(dirname "$0")/testlib.sh"
[ "$manager" = openbox ] && start_openbox
label=${manager:-no window manager}

one='Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\n'
two='Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\nZimmer;Anna;;24;12;1950;45;0\r\n'

type_text() { xdotool type --delay 40 "$1"; }
shows() { od -c "$work/GEDENKOR.DAT" | head -4; }

# Insert adds, the names are typed, Alt+V reaches Vor, Ctrl+S saves and closes.
insert_and_save() {
    printf "$one" >"$work/GEDENKOR.DAT"
    editor_by_keys
    keys Insert
    type_text Muster
    keys Tab
    type_text Erika
    keys alt+v ctrl+a
    type_text 5
    keys ctrl+s
    gone 'Gedenkor    Datenbank' || fail "Ctrl+S left the editor open"
    file_is 'Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\nMuster;Erika;;01;01;1960;5;1\r\n' ||
        fail "Insert, names, Alt+V and Ctrl+S saved: $(shows)"
}
test_case "Insert, the names, Alt+V and Ctrl+S add an entry and save it" insert_and_save

# End selects the last entry; Delete asks, Alt+N keeps it, Delete and Alt+J remove it;
# Escape asks about the change, and Enter ("Ja") closes without saving.
delete_and_cancel() {
    printf "$two" >"$work/GEDENKOR.DAT"
    editor_by_keys
    keys End Delete
    window '^Warnung$' >/dev/null || fail "Delete in the list asked nothing"
    keys alt+n
    gone '^Warnung$' || fail "Alt+N left the question open"
    focus "$editor" || fail "the editor did not get the keyboard back after Alt+N"
    keys Delete
    window '^Warnung$' >/dev/null || fail "the second Delete asked nothing"
    keys alt+j
    gone '^Warnung$' || fail "Alt+J left the question open"
    focus "$editor" || fail "the editor did not get the keyboard back after Alt+J"
    keys alt+r ctrl+a
    type_text 7
    keys Escape
    window '^Warnung$' >/dev/null || fail "Escape after a removal asked nothing"
    keys Return
    gone 'Gedenkor    Datenbank' || fail "Ja to the cancel question left the editor open"
    file_is "$two" || fail "Cancel saved something: $(shows)"
}
test_case "Delete asks, Alt+N keeps, Alt+J removes; Escape asks and Ja saves nothing" delete_and_cancel

# Down chooses the first entry, Tab goes through Name, Vorname and Tag to the month; a
# month that is no item, its list opened and closed by Enter, and typing goes on in the
# month; Alt+R reaches Rück; Ctrl+Enter saves and closes.
month_list_and_save() {
    printf "$two" >"$work/GEDENKOR.DAT"
    editor_by_keys
    keys Down Tab Tab Tab Tab ctrl+a
    type_text 2
    keys alt+Down
    keys Return
    type_text 1
    keys alt+r ctrl+a
    type_text 2
    keys ctrl+Return
    gone 'Gedenkor    Datenbank' || fail "Ctrl+Enter left the editor open"
    file_is 'Beispiel;Hans;Hochzeitstag;03;21;1980;3;2\r\nZimmer;Anna;;24;12;1950;45;0\r\n' ||
        fail "the month after the closed list, Alt+R and Ctrl+Enter: $(shows)"
}
test_case "Tab to the month, its list closed by Enter, Alt+R and Ctrl+Enter save" month_list_and_save

# Escape with no change closes at once.
escape_unchanged() {
    printf "$two" >"$work/GEDENKOR.DAT"
    editor_by_keys
    keys Escape
    gone 'Gedenkor    Datenbank' || fail "Escape without a change left the editor open"
}
test_case "Escape without a change closes the editor" escape_unchanged

# Escape in the day's opened list closes the list alone: no question comes and the editor
# stays; the day typed next goes into the day field, and Ctrl+S saves it.
escape_closes_only_the_list() {
    printf "$two" >"$work/GEDENKOR.DAT"
    editor_by_keys
    keys Down Tab Tab Tab alt+Down
    keys Escape
    [ -z "$(shown '^Warnung$')" ] || fail "Escape in the opened list asked a question"
    [ -n "$(shown 'Gedenkor    Datenbank')" ] || fail "Escape in the opened list closed the editor"
    gone '^Warnung$' 1 || keys Escape
    keys ctrl+a
    type_text 7
    keys ctrl+s
    gone 'Gedenkor    Datenbank' || fail "Ctrl+S after the closed list left the editor open"
    file_is 'Beispiel;Hans;Hochzeitstag;7;05;1980;3;1\r\nZimmer;Anna;;24;12;1950;45;0\r\n' ||
        fail "the day typed after Escape closed its list: $(shows)"
}
test_case "Escape in an opened drop-down list closes the list alone" escape_closes_only_the_list

# Delete with nothing selected does what the disabled remove button does: nothing.
delete_with_nothing_selected() {
    printf "$two" >"$work/GEDENKOR.DAT"
    editor_by_keys
    keys Tab Tab Tab Tab Tab Tab Delete
    [ -z "$(shown '^Warnung$')" ] || fail "Delete with nothing selected asked a question"
    gone '^Warnung$' 1 || keys Escape
    keys Escape
    gone 'Gedenkor    Datenbank' || fail "Escape after Delete with nothing selected left the editor open"
    file_is "$two" || fail "Delete with nothing selected changed the file: $(shows)"
}
test_case "Delete with nothing selected does nothing" delete_with_nothing_selected

# close_results KEY: the results window from the menu, closed by KEY.
close_results() {
    printf "$two" >"$work/GEDENKOR.DAT"
    running
    focus "$main" || fatal "the main window did not get the keyboard"
    keys F10 Right Down Return
    results=$(window 'Gedenkor  Ausgabe') || fatal "F10, Right, Down, Enter showed no results"
    focus "$results" || fail "the results window did not get the keyboard"
    keys "$1"
    gone 'Gedenkor  Ausgabe' || fail "$1 left the results window open"
}
for key in Return Escape; do
    test_case "$key closes the results window" close_results "$key"
done

# close_about KEY: the about window from the menu, closed by KEY.
close_about() {
    printf "$two" >"$work/GEDENKOR.DAT"
    running
    focus "$main" || fatal "the main window did not get the keyboard"
    keys F10 Right Right Down Return
    info=$(window '^Gedenkor     Information$') || fatal "the keys showed no about window"
    focus "$info" || fail "the about window did not get the keyboard"
    keys "$1"
    gone '^Gedenkor     Information$' || fail "$1 left the about window open"
}
for key in Escape Return; do
    test_case "$key closes the about window" close_about "$key"
done

# "Beenden" from the keyboard ends the program.
quit_by_keys() {
    printf "$two" >"$work/GEDENKOR.DAT"
    running
    focus "$main" || fatal "the main window did not get the keyboard"
    xdotool key --delay 60 F10 Up Return
    finish 10
    [ "$status" = 0 ] || fail "Datei > Beenden by keys: status $status"
}
test_case "Datei > Beenden from the keyboard ends the program" quit_by_keys

# Check mode: the results are closed by Escape, which ends the program.
check_mode_escape() {
    stop
    printf 'Beispiel;Anna;Geburtstag;01;01;1960;366;366\r\n' >"$work/GEDENKOR.DAT"
    cp "$program" "$work/gedenkor"
    launch "$work/gedenkor" /C
    if results=$(window 'Gedenkor  Ausgabe'); then
        focus "$results" || fail "the results window did not get the keyboard"
        xdotool key Escape
        finish 10
        [ "$status" = 0 ] || fail "Escape in check mode's results: status $status"
    else
        fail "check mode showed no results"
    fi
}
test_case "Escape in check mode's results ends the program" check_mode_escape
passed "keyboard ($label)"
