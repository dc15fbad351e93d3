#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# What a screen reader hears while the real program is used by keys: the accessibility bus
# (at-spi-bus-launcher) on the private session bus this test runs on, and a11y_listen.py
# listening there from start to end, as a reader does, keeping what the events told it.
# Each case drives the program by keys and waits for the lines the listener writes.
# Run as: xserver.sh dbus-run-session -- a11y_events_test.sh PROGRAM PYTHON
set -u
program=$1
python=$2
here=$(dirname "$0")
. "$here/testlib.sh"
accessibility_bus "$python"
listener=
trap 'kill "$bus" $listener 2>/dev/null; if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi; rm -rf "$work"' EXIT
"$python" "$here/a11y_listen.py" "$work/heard" 2>"$work/listen.err" &
listener=$!
until_true 10 grep -q '^ready' "$work/heard" 2>/dev/null || fatal "the listener did not start: $(cat "$work/listen.err")"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
today='2024-03-13 10:00:00'

# heard PATTERN [SECONDS, 30]: waits until a line the listener wrote since the case began
# matches the extended grep pattern (EVENT, ROLE, NAME, DESCRIPTION, PARENT, tab-separated).
heard() { until_true "${2:-30}" sh -c 'tail -n +"$1" "$2" | grep -qE -- "$3"' sh "$mark" "$work/heard" "$1"; }
# listen_from_here: what the case hears is what comes from now on.
listen_from_here() { mark=$(($(wc -l <"$work/heard") + 1)); }
what_was_heard() { tail -n +"$mark" "$work/heard" | head -40; }
T=$'\t'

# An entry renamed and an entry added are heard by their new names when the list has the
# focus again; nothing asks the items afresh.
names_follow_the_list() {
    printf 'Beispiel;Anna;Geburtstag;14;03;1960;3;1\r\nZimmer;Otto;;24;12;1950;3;1\r\n' >"$work/GEDENKOR.DAT"
    editor_by_keys
    listen_from_here
    keys Down
    heard "^(focus:|object:state-changed:focused)${T}list item${T}Beispiel Anna${T}" ||
        fail "the first entry was not heard as 'Beispiel Anna': $(what_was_heard)"
    keys Tab ctrl+a
    xdotool type --delay 40 Umbenannt
    keys Insert
    xdotool type --delay 40 Neu
    keys shift+Tab
    listen_from_here
    keys Home
    heard "^(focus:|object:state-changed:focused)${T}list item${T}Umbenannt Anna${T}" ||
        fail "the renamed entry was not heard as 'Umbenannt Anna': $(what_was_heard)"
    listen_from_here
    keys End
    heard "^(focus:|object:state-changed:focused)${T}list item${T}Neu ${T}" ||
        fail "the new entry was not heard as 'Neu ': $(what_was_heard)"
    keys Escape
    window '^Warnung$' >/dev/null && keys Return
    gone 'Gedenkor    Datenbank' || fail "the editor stayed open"
}
test_case "renamed and new entries are heard by their names" names_follow_the_list

# The opened list of a drop-down is named after its field, and Escape closes it alone.
opened_list_is_named() {
    printf 'Beispiel;Anna;Geburtstag;14;03;1960;3;1\r\n' >"$work/GEDENKOR.DAT"
    editor_by_keys
    keys Down Tab Tab Tab
    listen_from_here
    keys alt+Down
    heard "^(focus:|object:state-changed:focused)${T}list item${T}14${T}.*${T}list:Tag$" ||
        fail "the opened day list is not heard as a list named 'Tag': $(what_was_heard)"
    # Escape closes the list alone, with a reader listening too; the next one is the
    # window's Cancel.
    keys Escape
    [ -z "$(shown '^Warnung$')" ] || fail "Escape in the opened list asked a question"
    keys Escape
    [ -n "$(shown '^Warnung$')" ] && keys Return
    gone 'Gedenkor    Datenbank' || fail "the editor stayed open"
}
test_case "the opened list of a drop-down is named after its field, Escape closes it alone" opened_list_is_named

# The refusal of a character the file cannot hold is heard as an alert with its text.
refusal_is_heard() {
    printf 'Beispiel;Anna;Geburtstag;14;03;1960;3;1\r\n' >"$work/GEDENKOR.DAT"
    editor_by_keys
    keys Down Tab
    # € as a German keyboard types it (AltGr+E), from the keymap itself: xdotool's own way,
    # a key mapped for the moment and mapped back at once, raced the program's reading of
    # the new keymap on a loaded machine, and then no character came at all.
    setxkbmap -layout de || fatal "setxkbmap could not give the German layout"
    settled "$editor" || fail "the program did not answer after the layout changed"
    listen_from_here
    keys ISO_Level3_Shift+e
    heard "^object:state-changed:showing${T}alert${T}Dieses Zeichen kann nicht gespeichert werden: " ||
        fail "the refusal of € was not heard as an alert: $(what_was_heard)"
    setxkbmap -layout us
    settled "$editor" || fail "the program did not answer after the layout changed back"
    keys Escape
    window '^Warnung$' >/dev/null && keys Return
    gone 'Gedenkor    Datenbank' || fail "the editor stayed open"
}
test_case "a refused character is heard as an alert" refusal_is_heard

# While another writer holds the lock, the wait is heard as an alert with its text.
lock_wait_is_heard() {
    printf 'Beispiel;Anna;Geburtstag;14;03;1960;3;1\r\n' >"$work/GEDENKOR.DAT"
    editor_by_keys
    keys Insert
    rm -f "$work/let-go"
    flock "$work/.GEDENKOR.DAT.lock" sh -c 'while [ ! -e "$0/let-go" ]; do sleep 0.05; done' "$work" &
    local holder=$!
    until_true 10 sh -c '! flock -n "$0" true' "$work/.GEDENKOR.DAT.lock" || fail "the lock was not taken"
    listen_from_here
    xdotool key ctrl+s
    heard "^object:state-changed:showing${T}alert${T}Die Datei wird gerade anderswo gespeichert; der Editor wartet darauf …${T}" ||
        fail "the wait for the lock was not heard as an alert: $(what_was_heard)"
    touch "$work/let-go"
    wait "$holder"
    gone 'Gedenkor    Datenbank' || fail "the editor did not close after the wait"
}
test_case "the wait for another writer is heard as an alert" lock_wait_is_heard

# The about window is a dialog whose description holds its texts in reading order.
about_is_described() {
    running
    focus "$main" || fatal "the main window did not get the keyboard"
    listen_from_here
    keys F10 Right Right Down Return
    window '^Gedenkor     Information$' >/dev/null || fatal "the keys showed no about window"
    heard "^window:activate${T}dialog${T}Gedenkor     Information${T}.*Gedenkor 1\.1" ||
        fail "the about window was not heard as a dialog with its texts: $(what_was_heard)"
    keys Escape
    gone '^Gedenkor     Information$' || fail "Escape left the about window open"
}
test_case "the about window is heard as a dialog with its texts" about_is_described

# End as the first key in the results goes to the last line, as in the editor's list.
results_end_goes_to_the_last_line() {
    printf 'Aa;Anna;Geburtstag;13;03;1960;3;1\r\nBb;Berta;Geburtstag;14;03;1961;3;1\r\nCc;Carl;Geburtstag;15;03;1962;3;1\r\n' >"$work/GEDENKOR.DAT"
    running
    focus "$main" || fatal "the main window did not get the keyboard"
    keys F10 Right Down Return
    results=$(window 'Gedenkor  Ausgabe') || fatal "F10, Right, Down, Enter showed no results"
    focus "$results" || fail "the results window did not get the keyboard"
    listen_from_here
    keys End
    heard "^(focus:|object:state-changed:focused)${T}list item${T}hat in 2 Tagen \(Freitag\) Geburtstag" ||
        fail "End did not go to the last line: $(what_was_heard)"
    keys Escape
    gone 'Gedenkor  Ausgabe' || fail "Escape left the results window open"
}
test_case "End as the first key in the results goes to the last line" results_end_goes_to_the_last_line
passed "screen reader events"
