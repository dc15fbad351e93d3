#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# The windows that open centred on the screen are centred by their frame, under a window
# manager (openbox, which adds a title bar and borders) as without one: the main window, the
# about window and the search window of check mode. Run in an X server of its own; $1 is
# the program, $2 "openbox" (the default) or "none": without a window manager the client
# area is the frame.
set -u
program=$1
wm=${2:-openbox}
. "$(dirname "$0")/testlib.sh"
printf 'Beispiel;Anna;Geburtstag;01;01;1960;3;1\r\n' >"$work/GEDENKOR.DAT"

[ "$wm" = openbox ] && start_openbox
read -r screen_w screen_h < <(xdotool getdisplaygeometry)


# centred NAME WINDOW: the window's frame comes to lie in the middle of the screen, to a
# pixel, within 10 s (the window manager frames it a moment after it is mapped).
is_centred() {
    read -r fx fy fw fh < <(frame "$1")
    wx=$(((screen_w - fw) / 2)) wy=$(((screen_h - fh) / 2))
    [ $((fx - wx)) -ge -1 ] && [ $((fx - wx)) -le 1 ] && [ $((fy - wy)) -ge -1 ] && [ $((fy - wy)) -le 1 ]
}
centred() {
    until_true 10 is_centred "$2" || fail "$1 ($wm): frame at $fx,$fy size ${fw}x$fh, centred would be $wx,$wy"
}

main_centred() {
    running
    centred "main window" "$main"
}
test_case "the main window is centred by its frame" main_centred

# The about window from the menu "Info" (third in the bar), its one item "Über Gedenkor".
about_centred() {
    running
    eval "$(xdotool getwindowgeometry --shell "$main")"
    focus "$main" || fail "the main window did not get the keyboard"
    click "$main" 130 $(((HEIGHT - 182) / 2))
    xdotool key Down Return
    if info=$(window '^Gedenkor     Information$'); then
        centred "about window" "$info"
        xdotool key Return
    else
        fail "about window not opened"
    fi
}
test_case "the about window is centred by its frame" about_centred

# Check mode: the search window for the pause of 1.5 s.
search_centred() {
    stop
    cp "$program" "$work/gedenkor"
    launch "$work/gedenkor" /C
    if search=$(window '^Gedenkor durchsucht die Datenbank$'); then
        centred "search window" "$search"
    else
        fail "search window not shown"
    fi
}
test_case "check mode's search window is centred by its frame" search_centred
passed "centring"
