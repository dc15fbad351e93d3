#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# What a screen reader finds in every window of the real program: the accessibility bus
# (at-spi-bus-launcher of at-spi2-core) on the private session bus this test runs on, the
# program with its accessibility switched on, each window reached by keys only and read
# from the AT-SPI tree by a11y_tree.py (python3-pyatspi), against the table there.
# Run as: xserver.sh dbus-run-session -- a11y_test.sh PROGRAM PYTHON
set -u
program=$1
python=$2
here=$(dirname "$0")
. "$here/testlib.sh"
accessibility_bus "$python"
trap 'kill "$bus" 2>/dev/null; if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi; rm -rf "$work"' EXIT

# Due tomorrow on the day the program believes it is.
today='2024-03-13 10:00:00'
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# read_window KEY [ITEMS...]: the window in the tree, checked against the table.
read_window() {
    "$python" "$here/a11y_tree.py" "$@" >"$work/a11y" 2>&1 || fail "$(cat "$work/a11y")"
}
# keys_to_main KEYS...: the keys, typed into the main window; returns once they are handled.
keys_to_main() {
    focus "$main" || fail "the main window did not get the keyboard"
    xdotool key "$@"
    settled || fail "the program did not answer after the keys $*"
}
# hit_due: the program running, with a hit due tomorrow in its data file.
hit_due() {
    rm -rf "$work/GEDENKOR.DAT"
    printf 'Beispiel;Anna;Geburtstag;14;03;1960;3;1\r\n' >"$work/GEDENKOR.DAT"
    running
}

main_window() {
    hit_due
    read_window main
}
test_case "the main window's controls, as a screen reader finds them" main_window

# The editor, from the menu "Datei" > "Öffnen", with one new entry to show in the fields;
# Cancel with a change asks.
editor_and_question() {
    hit_due
    keys_to_main F10 Down Return
    editor=$(window 'Gedenkor    Datenbank') || fatal "editor not opened by F10, Down, Enter"
    focused "$editor" || fail "the editor did not get the keyboard"
    xdotool key Insert
    settled || fail "the editor did not answer after Insert"
    read_window editor
    xdotool key Escape
    window '^Warnung$' >/dev/null || fail "Escape in the changed editor asked nothing"
    read_window question
    xdotool key alt+j
    gone 'Gedenkor    Datenbank' || fail "Alt+J to the cancel question left the editor open"
}
test_case "the editor's controls and the question of its Cancel" editor_and_question

# The results of a check: each line an item with its text.
results_window() {
    hit_due
    keys_to_main F10 Right Down Return
    window 'Gedenkor  Ausgabe' >/dev/null || fatal "results not opened by F10, Right, Down, Enter"
    read_window results "Anna Beispiel" "hat morgen (Donnerstag) Geburtstag ! (14.03.1960)  64 Jahr(e)"
    xdotool key Escape
    gone 'Gedenkor  Ausgabe' || fail "Escape left the results window open"
}
test_case "the results window: each line an item with its text" results_window

about_window() {
    hit_due
    keys_to_main F10 Right Right Down Return
    window '^Gedenkor     Information$' >/dev/null || fatal "about window not opened by the keys"
    read_window about
    xdotool key Escape
    gone '^Gedenkor     Information$' || fail "Escape left the about window open"
}
test_case "the about window's controls" about_window

# An error of the check (the data file is a folder) is read as an alert.
error_alert() {
    hit_due
    rm "$work/GEDENKOR.DAT"
    mkdir "$work/GEDENKOR.DAT"
    keys_to_main F10 Right Down Return
    read_window error
}
test_case "an error of the check is read as an alert" error_alert
passed "accessibility"
