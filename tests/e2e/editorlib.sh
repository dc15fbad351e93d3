# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# The editor window of the real program for the end-to-end scripts: where its controls
# are, starting the program beside a data file in the private folder, opening the editor,
# and reading and answering its message boxes. Sourced after testlib.sh; $program is the
# program to copy.

# The editor's controls, in its client area (622 x 442): the list starts 44 pixels from
# the top and its items are 30 high; Name is the first field of the left panel; the top
# strip holds add (29), remove (101) and cancel (217), the bottom strip OK.
row() { echo 354 $((44 + 2 + 30 * $1 + 15)); }
name_field='125 132'
add_button='45 20'
cancel_button='232 20'
ok_button='581 426'

# start_main: runs the program and finds its main window, moved to the top left corner so
# that it covers nothing of the editor (which sits at 85, 65 from the bottom left). In
# place of testlib.sh's, for running as well.
start_main() {
    cp "$program" "$work/gedenkor"
    QT_QPA_PLATFORM=xcb "$work/gedenkor" 2>>"$work/program.err" &
    pid=$!
    found_main
}
# found_main [WHAT]: waits for the main window of the program just started and moves it.
found_main() {
    main=$(window '^Gedenkor$') || fatal "main window not shown${1:+ $1}: $(cat "$work/program.err"; cat "$work/openbox.log" 2>/dev/null)"
    xdotool windowmove --sync "$main" 0 0 2>/dev/null
    settled || fatal "the main window does not answer: $(cat "$work/program.err")"
    eval "$(xdotool getwindowgeometry --shell "$main")"
    main_width=$WIDTH
    main_height=$HEIGHT
    menu=$((HEIGHT - 182))
}
# open_editor: the wrench button, centred in the 38-pixel strip below the menu bar.
open_editor() {
    click "$main" 26 $((menu + 19))
    editor=$(window 'Gedenkor    Datenbank') || fatal "editor not opened by the wrench button"
    focus "$editor" || fatal "the editor did not get the keyboard"
    settled "$editor" || fatal "the editor does not answer"
}
# start_accessibility: the accessibility bus beside the session bus the script runs on
# (dbus-run-session), and the program made to speak to it, so that box_text can read the
# boxes as a screen reader does. Stopped at the end.
start_accessibility() {
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || fatal "no session bus (run the script under dbus-run-session)"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
    atspi=$!
    trap 'kill "$atspi" 2>/dev/null; if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi; rm -rf "$work"' EXIT
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}
# box_text TITLE: waits for the window of that title (a message box) and prints its text.
box_text() { "$(dirname "${BASH_SOURCE[0]}")/boxtext.py" "$1"; }
# answer TITLE KEY: the key (Return for the focused button, Escape for "Nein") in the box of
# that title; returns once the box is gone.
answer() {
    local box
    box=$(window "^$1\$") || return 1
    focus "$box" || return 1
    xdotool key "$2"
    gone "^$1\$"
}
