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

# frame WINDOW: prints "x y width height" of the window's frame: its client area and the
# frame extents the window manager announces.
frame() {
    local x y w h left=0 right=0 top=0 bottom=0 ext
    eval "$(xwininfo -id "$1" | awk '/Absolute upper-left X/{print "x="$4} /Absolute upper-left Y/{print "y="$4}
                                      /^ *Width:/{print "w="$2} /^ *Height:/{print "h="$2}')"
    ext=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    [ -n "$ext" ] && IFS=, read -r left right top bottom <<<"$ext"
    echo $((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))
}

# centred NAME WINDOW: the window's frame comes to lie in the middle of the screen, to a
# pixel, within 3 s (the window manager frames it a moment after it is mapped).
centred() {
    local fx fy fw fh wx wy
    for _ in $(seq 30); do
        read -r fx fy fw fh < <(frame "$2")
        wx=$(((screen_w - fw) / 2)) wy=$(((screen_h - fh) / 2))
        [ $((fx - wx)) -ge -1 ] && [ $((fx - wx)) -le 1 ] && [ $((fy - wy)) -ge -1 ] && [ $((fy - wy)) -le 1 ] && return 0
        sleep 0.1
    done
    fail "$1 ($wm): frame at $fx,$fy size ${fw}x$fh, centred would be $wx,$wy"
}

start_copy "$program"
main=$(window '^Gedenkor$') || fatal "main window not shown"
centred "main window" "$main"

# The about window from the menu "Info" (third in the bar), its one item "Über Gedenkor".
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
click "$main" 130 $(((HEIGHT - 182) / 2))
xdotool key Down Return
if info=$(window '^Gedenkor     Information$'); then
    centred "about window" "$info"
    xdotool key Return
else
    fail "about window not opened"
fi
finish 0

# Check mode: the search window for the pause of 1.5 s.
launch "$work/gedenkor" /C
if search=$(window '^Gedenkor durchsucht die Datenbank$'); then
    centred "search window" "$search"
else
    fail "search window not shown"
fi
passed "centring"
