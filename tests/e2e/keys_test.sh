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

# focus WINDOW: gives the window the keyboard, as a window manager would (no click).
focus() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null
    sleep 0.2
}
# keys KEYS...: typed into the window that has the keyboard, with a moment for each step.
keys() {
    xdotool key --delay 60 "$@"
    sleep 0.3
}
type_text() { xdotool type --delay 40 "$1"; }
# file_is WANT: waits up to 5 s for the data file to hold exactly these bytes (printf form).
file_is() {
    printf "$1" >"$work/want"
    for _ in $(seq 50); do
        cmp -s "$work/GEDENKOR.DAT" "$work/want" && return 0
        sleep 0.1
    done
    return 1
}
shows() { od -c "$work/GEDENKOR.DAT" | head -4; }
# editor_by_keys: F10 in the main window, "Datei" > "Öffnen".
editor_by_keys() {
    focus "$main"
    keys F10 Down Return
    editor=$(window 'Gedenkor    Datenbank') || fatal "$label: F10, Down, Enter opened no editor"
    focus "$editor"
}

printf "$one" >"$work/GEDENKOR.DAT"
start_copy "$program"
main=$(window '^Gedenkor$') || fatal "$label: main window not shown: $(cat "$work/err")"

# Editor 1: Insert adds, the names are typed, Alt+V reaches Vor, Ctrl+S saves and closes.
editor_by_keys
keys Insert
type_text Muster
keys Tab
type_text Erika
keys alt+v ctrl+a
type_text 5
keys ctrl+s
gone 'Gedenkor    Datenbank' || fail "$label: Ctrl+S left the editor open"
file_is 'Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\nMuster;Erika;;01;01;1960;5;1\r\n' ||
    fail "$label: Insert, names, Alt+V and Ctrl+S saved: $(shows)"

# Editor 2: End selects the last entry; Delete asks, Alt+N keeps it, Delete and Alt+J
# remove it; Escape asks about the change, and Enter ("Ja") closes without saving.
printf "$two" >"$work/GEDENKOR.DAT"
editor_by_keys
keys End Delete
window '^Warnung$' >/dev/null || fail "$label: Delete in the list asked nothing"
keys alt+n
gone '^Warnung$' || fail "$label: Alt+N left the question open"
focus "$editor"
keys Delete
window '^Warnung$' >/dev/null || fail "$label: the second Delete asked nothing"
keys alt+j
gone '^Warnung$' || fail "$label: Alt+J left the question open"
focus "$editor"
keys alt+r ctrl+a
type_text 7
keys Escape
window '^Warnung$' >/dev/null || fail "$label: Escape after a removal asked nothing"
keys Return
gone 'Gedenkor    Datenbank' || fail "$label: Ja to the cancel question left the editor open"
file_is "$two" || fail "$label: Cancel saved something: $(shows)"

# Editor 3: Down chooses the first entry, Tab goes through Name, Vorname and Tag to the
# month; a month that is no item, its list opened and closed by Enter, and typing goes on in
# the month; Alt+R reaches Rück; Ctrl+Enter saves and closes.
editor_by_keys
keys Down Tab Tab Tab Tab ctrl+a
type_text 2
keys alt+Down
keys Return
type_text 1
keys alt+r ctrl+a
type_text 2
keys ctrl+Return
gone 'Gedenkor    Datenbank' || fail "$label: Ctrl+Enter left the editor open"
file_is 'Beispiel;Hans;Hochzeitstag;03;21;1980;3;2\r\nZimmer;Anna;;24;12;1950;45;0\r\n' ||
    fail "$label: the month after the closed list, Alt+R and Ctrl+Enter: $(shows)"

# Editor 4: Escape with no change closes at once.
editor_by_keys
keys Escape
gone 'Gedenkor    Datenbank' || fail "$label: Escape without a change left the editor open"

# The results window: Enter closes it, and Escape closes it again.
for key in Return Escape; do
    focus "$main"
    keys F10 Right Down Return
    results=$(window 'Gedenkor  Ausgabe') || fatal "$label: F10, Right, Down, Enter showed no results"
    focus "$results"
    keys "$key"
    gone 'Gedenkor  Ausgabe' || fail "$label: $key left the results window open"
done

# The about window: Escape and Enter close it, as before.
for key in Escape Return; do
    focus "$main"
    keys F10 Right Right Down Return
    info=$(window '^Gedenkor     Information$') || fatal "$label: the keys showed no about window"
    focus "$info"
    keys "$key"
    gone '^Gedenkor     Information$' || fail "$label: $key left the about window open"
done

# "Beenden" from the keyboard ends the program.
focus "$main"
keys F10 Up Return
finish 5
[ "$status" = 0 ] || fail "$label: Datei > Beenden by keys: status $status"

# Check mode: the results are closed by Escape, which ends the program.
printf 'Beispiel;Anna;Geburtstag;01;01;1960;366;366\r\n' >"$work/GEDENKOR.DAT"
launch "$work/gedenkor" /C
if results=$(window 'Gedenkor  Ausgabe'); then
    focus "$results"
    keys Escape
    finish 5
    [ "$status" = 0 ] || fail "$label: Escape in check mode's results: status $status"
else
    fail "$label: check mode showed no results"
fi
passed "keyboard ($label)"
