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
    xdotool key ctrl+a
    xdotool type --delay 30 "$1"
    sleep 0.3
}

# 1. Adding an entry and pressing OK saves it.
printf 'Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\n' >"$work/GEDENKOR.DAT"
start
open_editor
click "$editor" $add_button
xdotool type --delay 30 'Muster'
xdotool key Tab
xdotool type --delay 30 'Erika'
click "$editor" $ok_button
file_is 'Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\nMuster;Erika;;01;01;1960;3;1\r\n' ||
    fail "added entry: data file after OK: $(od -c "$work/GEDENKOR.DAT" | head -5)"
gone 'Datenbank' || fail "editor still open after OK"

# 2. An edit typed after the editor was activated again: OK saves it.
printf "$three" >"$work/GEDENKOR.DAT"
open_editor
reactivate_and_type Neumann
click "$editor" $ok_button
file_is 'Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\nNeumann;Erika;Geburtstag;12;08;1964;7;2\r\nZimmer;Anna;;24;12;1950;45;0\r\n' ||
    fail "edit after re-activation not saved by OK: $(od -c "$work/GEDENKOR.DAT" | head -5)"
gone 'Datenbank' || fail "editor still open after OK"

# 3. The same edit and Cancel: the question comes; "Ja" (focused) drops the edit.
printf "$three" >"$work/GEDENKOR.DAT"
open_editor
reactivate_and_type Neumann
click "$editor" $cancel_button
if question=$(window '^Warnung$'); then
    xdotool windowactivate --sync "$question" 2>/dev/null || xdotool windowfocus --sync "$question" 2>/dev/null
    xdotool key Return
    gone 'Datenbank' || fail "editor still open after Ja to the cancel question"
else
    fail "Cancel after an edit typed after re-activation asked nothing"
fi
file_is "$three" || fail "Cancel with Ja changed the data file: $(od -c "$work/GEDENKOR.DAT" | head -5)"
kill -0 "$pid" 2>/dev/null || fatal "program ended"
stop

# 4. A save past the file-size limit: the program goes on and shows its error box; the
# file stays as it was, no temp file is left, and the editor keeps the change, which a
# later OK saves once the limit is lifted.
for i in $(seq -w 1 40); do printf 'Eintrag%s;Vorname;Geburtstag;01;01;1960;3;1\r\n' "$i"; done >"$work/GEDENKOR.DAT"
cp "$work/GEDENKOR.DAT" "$work/before"
cp "$program" "$work/gedenkor"
(ulimit -S -f 1 && QT_QPA_PLATFORM=xcb exec "$work/gedenkor" 2>>"$work/program.err") &
pid=$!
main=$(window '^Gedenkor$') || fatal "main window not shown under the file-size limit: $(cat "$work/program.err")"
xdotool windowmove --sync "$main" 0 0 2>/dev/null
sleep 0.3
open_editor
click "$editor" $(row 0)
click "$editor" $name_field
xdotool key ctrl+a
xdotool type --delay 30 'Neu'
click "$editor" $ok_button
sleep 1
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    fatal "the save past the file-size limit ended the program (status $?)"
fi
boxes=$(xdotool search --onlyvisible --name '^Gedenkor$' 2>/dev/null | wc -l)
[ "$boxes" -ge 2 ] || fail "no error box after the failed save ($boxes windows named Gedenkor)"
xdotool search --onlyvisible --name 'Datenbank' >/dev/null 2>&1 || fail "editor closed after the failed save"
cmp -s "$work/GEDENKOR.DAT" "$work/before" || fail "the failed save changed the data file"
leftover=$(find "$work" -maxdepth 1 -name '.GEDENKOR.DAT*' | wc -l)
[ "$leftover" = 0 ] || fail "temp file left behind: $(ls -A "$work")"
# The error box is dismissed, the limit lifted: OK saves the kept change.
errorbox=$(xdotool search --onlyvisible --name '^Gedenkor$' 2>/dev/null | grep -vx "$main" | head -n 1)
if [ -n "$errorbox" ]; then
    xdotool windowactivate --sync "$errorbox" 2>/dev/null || xdotool windowfocus --sync "$errorbox" 2>/dev/null
    xdotool key Return
fi
sleep 0.5
prlimit --pid "$pid" --fsize=unlimited: || fail "could not lift the file-size limit"
click "$editor" $ok_button
for _ in $(seq 50); do
    grep -q '^Neu;Vorname;' "$work/GEDENKOR.DAT" && break
    sleep 0.1
done
grep -q '^Neu;Vorname;Geburtstag;01;01;1960;3;1' "$work/GEDENKOR.DAT" || fail "the kept change was not saved after the limit was lifted"
stop

# 5. An entry dragged with the mouse onto the remove button: the removal question for it,
# and after "Ja" and OK the file without it.
printf "$three" >"$work/GEDENKOR.DAT"
start
open_editor
click "$editor" $(row 1)
read -r x y <<<"$(row 1)"
xdotool mousemove --window "$editor" "$x" "$y" mousedown 1
# A drag starts once the mouse has moved some pixels with the button held.
for step in 1 2 3 4 5 6; do
    xdotool mousemove --window "$editor" $((x - step * 20)) $((y - step * 8))
    sleep 0.05
done
xdotool mousemove --window "$editor" 117 20
sleep 0.2
xdotool mousemove --window "$editor" 118 21
sleep 0.2
xdotool mouseup 1
if answer Warnung Return; then
    click "$editor" $ok_button
    file_is 'Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\nZimmer;Anna;;24;12;1950;45;0\r\n' ||
        fail "the entry dragged onto the remove button is still in the file: $(od -c "$work/GEDENKOR.DAT" | head -5)"
else
    fail "dropping an entry on the remove button asked nothing"
fi
stop

passed "editor${manager:+ ($manager)}"
