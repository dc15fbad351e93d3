#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# The real program in a real X window (Xvfb; with "openbox" as second argument under that
# window manager, otherwise with none): the editor adds an entry and saves it; an edit
# typed after the editor was activated again is saved by OK and asked about by Cancel; a
# save past the file-size limit (ulimit -f) is an error box, not the end of the program,
# and leaves the file and the editor's changes as they were; an entry dragged with the mouse
# onto the remove button is removed after the question.
set -u
program=$1
manager=${2:-}
. "$(dirname "$0")/testlib.sh"
. "$(dirname "$0")/editorlib.sh"

[ "$manager" = openbox ] && start_openbox

three='Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\nMuster;Erika;Geburtstag;12;08;1964;7;2\r\nZimmer;Anna;;24;12;1950;45;0\r\n'

# reactivate_and_type TEXT: the user selects Muster Erika, clicks the main window, clicks
# back into Name of the editor and replaces the name by TEXT.
reactivate_and_type() {
    click "$editor" $(row 1)
    click "$main" $((main_width - 20)) $((main_height - 20))
    click "$editor" $name_field
    focused "$editor" || fail "the click into Name did not give the editor the keyboard"
    xdotool key ctrl+a
    xdotool type --delay 30 "$1"
    settled "$editor" || fail "the editor did not answer after \"$1\" was typed"
}

# Adding an entry and pressing OK saves it.
add_and_ok() {
    printf 'Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\n' >"$work/GEDENKOR.DAT"
    running
    open_editor
    click "$editor" $add_button
    xdotool type --delay 30 'Muster'
    xdotool key Tab
    xdotool type --delay 30 'Erika'
    click "$editor" $ok_button
    file_is 'Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\nMuster;Erika;;01;01;1960;3;1\r\n' ||
        fail "added entry: data file after OK: $(od -c "$work/GEDENKOR.DAT" | head -5)"
    gone 'Datenbank' || fail "editor still open after OK"
}
test_case "OK saves an added entry" add_and_ok

# An edit typed after the editor was activated again: OK saves it.
reactivated_ok() {
    printf "$three" >"$work/GEDENKOR.DAT"
    running
    open_editor
    reactivate_and_type Neumann
    click "$editor" $ok_button
    file_is 'Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\nNeumann;Erika;Geburtstag;12;08;1964;7;2\r\nZimmer;Anna;;24;12;1950;45;0\r\n' ||
        fail "edit after re-activation not saved by OK: $(od -c "$work/GEDENKOR.DAT" | head -5)"
    gone 'Datenbank' || fail "editor still open after OK"
}
test_case "OK saves an edit typed after the editor was activated again" reactivated_ok

# The same edit and Cancel: the question comes; "Ja" (focused) drops the edit.
reactivated_cancel() {
    printf "$three" >"$work/GEDENKOR.DAT"
    running
    open_editor
    reactivate_and_type Neumann
    click "$editor" $cancel_button
    if question=$(window '^Warnung$'); then
        focus "$question" || fail "the question did not get the keyboard"
        xdotool key Return
        gone 'Datenbank' || fail "editor still open after Ja to the cancel question"
    else
        fail "Cancel after an edit typed after re-activation asked nothing"
    fi
    file_is "$three" || fail "Cancel with Ja changed the data file: $(od -c "$work/GEDENKOR.DAT" | head -5)"
    kill -0 "$pid" 2>/dev/null || fatal "program ended"
}
test_case "Cancel after an edit typed after re-activation asks, and Ja drops the edit" reactivated_cancel

# A save past the file-size limit: the program goes on and shows its error box; the
# file stays as it was, no temp file is left, and the editor keeps the change, which a
# later OK saves once the limit is lifted.
named_gedenkor() { xdotool search --onlyvisible --name '^Gedenkor$' 2>/dev/null | wc -l; }
error_box_shown() { [ "$(named_gedenkor)" -ge 2 ]; }
error_box_gone() { [ "$(named_gedenkor)" = 1 ]; }
past_size_limit() {
    stop
    for i in $(seq -w 1 40); do printf 'Eintrag%s;Vorname;Geburtstag;01;01;1960;3;1\r\n' "$i"; done >"$work/GEDENKOR.DAT"
    cp "$work/GEDENKOR.DAT" "$work/before"
    cp "$program" "$work/gedenkor"
    (ulimit -S -f 1 && QT_QPA_PLATFORM=xcb exec "$work/gedenkor" 2>>"$work/program.err") &
    pid=$!
    found_main "under the file-size limit"
    open_editor
    click "$editor" $(row 0)
    click "$editor" $name_field
    xdotool key ctrl+a
    xdotool type --delay 30 'Neu'
    click "$editor" $ok_button
    until_true 10 error_box_shown
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        fatal "the save past the file-size limit ended the program (status $?)"
    fi
    error_box_shown || fail "no error box after the failed save ($(named_gedenkor) windows named Gedenkor)"
    xdotool search --onlyvisible --name 'Datenbank' >/dev/null 2>&1 || fail "editor closed after the failed save"
    cmp -s "$work/GEDENKOR.DAT" "$work/before" || fail "the failed save changed the data file"
    leftover=$(find "$work" -maxdepth 1 -name '.GEDENKOR.DAT*' | wc -l)
    [ "$leftover" = 0 ] || fail "temp file left behind: $(ls -A "$work")"
    # The error box is dismissed, the limit lifted: OK saves the kept change.
    errorbox=$(xdotool search --onlyvisible --name '^Gedenkor$' 2>/dev/null | grep -vx "$main" | head -n 1)
    if [ -n "$errorbox" ]; then
        focus "$errorbox" || fail "the error box did not get the keyboard"
        xdotool key Return
        until_true 10 error_box_gone || fail "Return left the error box open"
    fi
    prlimit --pid "$pid" --fsize=unlimited: || fail "could not lift the file-size limit"
    click "$editor" $ok_button
    file_has '^Neu;Vorname;Geburtstag;01;01;1960;3;1' || fail "the kept change was not saved after the limit was lifted"
    stop
}
test_case "a save past the file-size limit is an error box; the kept change is saved once the limit is lifted" past_size_limit

# An entry dragged with the mouse onto the remove button: the removal question for it,
# and after "Ja" and OK the file without it.
drag_to_remove() {
    stop
    printf "$three" >"$work/GEDENKOR.DAT"
    start_main
    open_editor
    click "$editor" $(row 1)
    read -r x y <<<"$(row 1)"
    xdotool mousemove --window "$editor" "$x" "$y" mousedown 1
    # A drag starts once the mouse has moved some pixels with the button held; each step
    # is handled before the next.
    for step in 1 2 3 4 5 6; do
        xdotool mousemove --window "$editor" $((x - step * 20)) $((y - step * 8))
        settled "$editor" || fail "the editor did not answer during the drag"
    done
    xdotool mousemove --window "$editor" 117 20
    settled "$editor" || fail "the editor did not answer during the drag"
    xdotool mousemove --window "$editor" 118 21
    settled "$editor" || fail "the editor did not answer during the drag"
    xdotool mouseup 1
    if answer Warnung Return; then
        click "$editor" $ok_button
        file_is 'Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\nZimmer;Anna;;24;12;1950;45;0\r\n' ||
            fail "the entry dragged onto the remove button is still in the file: $(od -c "$work/GEDENKOR.DAT" | head -5)"
    else
        fail "dropping an entry on the remove button asked nothing"
    fi
    stop
}
test_case "an entry dragged onto the remove button is removed after the question" drag_to_remove

passed "editor${manager:+ ($manager)}"
