#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# With no window manager nobody but the program gives a window the keyboard (the X input
# focus): the main window has it at start, and whenever a window or box of the program
# closes, the window below it has it again. Nothing here gives the focus by itself: every
# key goes where the program put the focus.
set -u
program=$1
. "$(dirname "$0")/testlib.sh"

keys() {
    xdotool key --delay 60 "$@"
    settled || fail "the program did not answer after the keys $*"
}
has_keyboard() { focused "$1" || fail "$2 has not got the keyboard (it is in $(xdotool getwindowfocus 2>&1))"; }

printf 'Beispiel;Anna;Geburtstag;14;03;1960;3;1\r\n' >"$work/GEDENKOR.DAT"
today='2024-03-13 10:00:00'
start_copy "$program"
main=$(window '^Gedenkor$') || fatal "main window not shown: $(cat "$work/err")"

at_start() { has_keyboard "$main" "the main window at start"; }
test_case "the main window has the keyboard at start" at_start

after_editor() {
    keys F10 Down Return
    editor=$(window 'Gedenkor    Datenbank') || fatal "F10, Down, Enter opened no editor"
    has_keyboard "$editor" "the editor"
    keys Down Delete
    window '^Warnung$' >/dev/null || fatal "Delete asked nothing"
    keys alt+n
    gone '^Warnung$' || fail "Alt+N left the question open"
    has_keyboard "$editor" "the editor after its question"
    keys Escape
    gone 'Gedenkor    Datenbank' || fatal "Escape left the editor open"
    has_keyboard "$main" "the main window after the editor"
}
test_case "the editor and the main window have the keyboard back after a box and the editor closed" after_editor

after_about() {
    keys F10 Right Right Down Return
    window '^Gedenkor     Information$' >/dev/null || fatal "the keys showed no about window"
    keys Escape
    gone '^Gedenkor     Information$' || fatal "Escape left the about window open"
    has_keyboard "$main" "the main window after the about window"
}
test_case "the main window has the keyboard back after the about window" after_about

after_results() {
    keys F10 Right Down Return
    window 'Gedenkor  Ausgabe' >/dev/null || fatal "F10, Right, Down, Enter showed no results"
    keys Escape
    gone 'Gedenkor  Ausgabe' || fatal "Escape left the results open"
    has_keyboard "$main" "the main window after the results"
}
test_case "the main window has the keyboard back after the results" after_results
stop
passed "keyboard without a window manager"
