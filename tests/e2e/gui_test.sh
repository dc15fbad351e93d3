#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# The real gedenkor in a real X server (Xvfb, no window manager), copied with its data
# file into a temporary folder: check mode's endings and pause, normal mode's window.
# Run in an X server of its own (tests/xserver.sh); $1 is the program, $2 the folder of the
# test data.
set -u
bin=$1
data=$2
. "$(dirname "$0")/testlib.sh"

mkdir "$work/prog"
cp "$bin" "$work/prog/gedenkor"
prog=$work/prog/gedenkor
today='2024-03-13 10:00:00'

# Check mode without a data file: the search window, the pause, then the end.
check_without_file() {
    rm -rf "$work/prog/GEDENKOR.DAT"
    launch "$prog" /C
    watch_names 10
    finish 10
    [ "$status" = 0 ] || fail "/C without data file: status $status ($(head -c 300 "$work/err"))"
    [ "$elapsed" -ge 1500 ] || fail "/C without data file ended after $elapsed ms, before the pause was over"
    grep -qx "Gedenkor durchsucht die Datenbank" "$work/seen" || fail "/C without data file: search window not seen ($(tr '\n' '|' <"$work/seen"))"
    grep -q "Ausgabe" "$work/seen" && fail "/C without data file showed the results window"
    grep -qx "Gedenkor" "$work/seen" && fail "/C without data file showed the main window"
}
test_case "check mode without a data file: the search window for the pause, then the end" check_without_file

# Check mode, nothing due; the switch given in quotes loses them on the command line.
check_nothing_due() {
    rm -rf "$work/prog/GEDENKOR.DAT"
    printf 'Muster;Otto;Geburtstag;05;02;1960;3;1\r\n' >"$work/prog/GEDENKOR.DAT"
    launch bash -c '"$0" "/C"' "$prog"
    watch_names 10
    finish 10
    [ "$status" = 0 ] || fail "\"/C\" with nothing due: status $status"
    [ "$elapsed" -ge 1500 ] || fail "\"/C\" with nothing due ended after $elapsed ms"
    grep -qx "Gedenkor durchsucht die Datenbank" "$work/seen" || fail "\"/C\" with nothing due: no search window"
    grep -q "Ausgabe" "$work/seen" && fail "\"/C\" with nothing due showed the results window"
}
test_case "check mode, nothing due, the switch in quotes: the search window, no results" check_nothing_due

# Check mode with something due: the results window, closed with its OK button.
check_results_ok() {
    rm -rf "$work/prog/GEDENKOR.DAT"
    cp "$data/check-2024-03-13.dat" "$work/prog/GEDENKOR.DAT"
    launch "$prog" /C
    if id=$(window "^Gedenkor  Ausgabe$" 10); then
        [ -z "$(shown "^Gedenkor durchsucht die Datenbank$")" ] || fail "search window still shown beside the results"
        [ -z "$(shown "^Gedenkor$")" ] || fail "/C with hits showed the main window"
        settled "$id" 2>/dev/null && kill -0 "$pid" 2>/dev/null || fail "/C with hits ended before the results were closed"
        # The OK button: left 198, top 371, 84 x 42 in the client area.
        xdotool mousemove --window "$id" 240 392 click 1
        finish 10
        [ "$status" = 0 ] || fail "/C with hits, OK: status $status"
    else
        fail "/C with hits: no window \"Gedenkor  Ausgabe\""
        finish 1
    fi
}
test_case "check mode with hits: the results window, whose OK ends the program" check_results_ok

# Check mode with an unreadable data file: the error box, then the end with 0.
check_error_box() {
    rm -rf "$work/prog/GEDENKOR.DAT"
    mkdir "$work/prog/GEDENKOR.DAT"
    launch "$prog" /C
    if id=$(window "^Gedenkor$" 20); then
        [ -n "$(shown "^Gedenkor durchsucht die Datenbank$")" ] || fail "search window gone under the error box"
        # Pressed and released through the server's keyboard: sent to the box's window, the
        # release finds the box gone and is never made, and the server repeats the held key
        # into the next program.
        xdotool windowfocus "$id" 2>/dev/null
        xdotool key Return
        finish 10
        [ "$status" = 0 ] || fail "/C with a folder as data file: status $status"
        [ -z "$(shown "^Gedenkor$")" ] || fail "a window is left after the error"
    else
        running=no
        kill -0 "$pid" 2>/dev/null && running=yes
        fail "/C with a folder as data file: no error box (running: $running; windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|'); stderr: $(head -c 300 "$work/err"))"
        finish 1
    fi
}
test_case "check mode with a folder as data file: the error box, then the end with 0" check_error_box

# The same error box, and the search window closed meanwhile (by the window system's close
# request): the program ends with 0 while the box is still up.
check_error_search_closed() {
    rm -rf "$work/prog/GEDENKOR.DAT"
    mkdir "$work/prog/GEDENKOR.DAT"
    launch "$prog" /C
    if id=$(window "^Gedenkor$" 20); then
        search=$(shown "^Gedenkor durchsucht die Datenbank$")
        if [ -n "$search" ]; then
            "$e2e/xclose.py" "$search" || fail "the close request could not be sent"
            finish 10
            [ "$status" = 0 ] || fail "/C, error box up, search window closed: status $status (the close request was dropped?)"
        else
            fail "search window gone under the error box"
            finish 1
        fi
    else
        fail "/C with a folder as data file: no error box"
        finish 1
    fi
    rmdir "$work/prog/GEDENKOR.DAT"
}
test_case "check mode's error box up and the search window closed: the end with 0" check_error_search_closed

# Normal mode: the main window, no search window; "Datei" > "Beenden" ends with 0.
normal_mode_quit() {
    rm -rf "$work/prog/GEDENKOR.DAT"
    cp "$data/check-2024-03-13.dat" "$work/prog/GEDENKOR.DAT"
    launch "$prog"
    if id=$(window "^Gedenkor$" 10); then
        [ -z "$(shown "^Gedenkor durchsucht die Datenbank$")" ] || fail "normal mode showed the search window"
        settled "$id" 2>/dev/null && kill -0 "$pid" 2>/dev/null || fail "normal mode ended by itself"
        # The menu "Datei", opened once the click is handled, then its last item.
        click "$id" 20 8
        xdotool key Down Down Return
        finish 10
        [ "$status" = 0 ] || fail "normal mode, Beenden: status $status"
    else
        fail "normal mode: no window \"Gedenkor\""
        finish 1
    fi
}
test_case "normal mode: the main window, no search window; Datei > Beenden ends with 0" normal_mode_quit

passed "gui end-to-end"
