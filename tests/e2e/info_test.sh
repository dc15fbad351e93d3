#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# The real program in a real X window (Xvfb, no window manager): "Über Gedenkor" opens the
# about window, the main window stays deaf while it is open, OK closes it, and it opens again.
set -u
program=$1
. "$(dirname "$0")/testlib.sh"
# Due on every day the check might run, so the check button would show its results.
printf 'Beispiel;Anna;Geburtstag;01;01;1960;366;366\r\n' >"$work/GEDENKOR.DAT"

# openInfo: the menu "Info" (third in the bar), then its one item "Über Gedenkor".
openInfo() {
    click "$main" 130 $((menu / 2))
    xdotool key Down Return
    window '^Gedenkor     Information$'
}

# The about window opens twice by the menu and closes by OK; meanwhile the main window's
# check button does nothing; afterwards it works again.
about_twice() {
    start_copy "$program"
    main=$(window '^Gedenkor$') || fatal "main window not shown"
    eval "$(xdotool getwindowgeometry --shell "$main")"
    menu=$((HEIGHT - 182))
    # Both windows are centred on the screen, the about window over the main window: move
    # the main window aside so that a click on it reaches it and not the window on top.
    xdotool windowmove --sync "$main" 0 0
    settled || fatal "the main window does not answer"
    for round in 1 2; do
        info=$(openInfo) || fatal "round $round: about window not opened by the menu"
        # The check button of the main window (left 68, 32 wide, centred in the 38-pixel
        # strip); the click has been handled when click returns.
        click "$main" 84 $((menu + 19))
        xdotool search --onlyvisible --name 'Gedenkor  Ausgabe' >/dev/null 2>&1 &&
            fatal "round $round: the main window ran a check while the about window was open"
        # OK: the button's centre, x 16 + 134 + 46, y 70 + 129 + 20 from the top of the client area.
        click "$info" 196 219
        gone '^Gedenkor     Information$' || fatal "round $round: about window still open after OK"
    done

    # Back in the main window, the same button works.
    click "$main" 84 $((menu + 19))
    window 'Gedenkor  Ausgabe' >/dev/null || fatal "check button dead after the about window closed"
    kill -0 "$pid" 2>/dev/null || fatal "program ended"
}
test_case "the about window opens twice, OK closes it, the main window is deaf meanwhile" about_twice
passed "about window"
