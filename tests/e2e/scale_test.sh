#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Scaled and small screens: every window of the real program (main, editor, results,
# about, and check mode's search and results windows) opens with its whole frame inside
# the screen's available area (_NET_WORKAREA) under a window manager (openbox offering no
# maximise and no resize for the fixed-size about and search windows), at the screen
# sizes and scale factors of the case table. Each case runs in an X server of its own of
# that size. With GEDENKOR_SCREENSHOTS set to a folder, each window's screen is saved
# there to be looked at. Usage: scale_test.sh PROGRAM WM [CASE...], WM openbox or icewm, a
# case "WIDTHxHEIGHT VARIABLE=FACTOR" (the default: the table below).
set -u
program=$1
manager=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != --case ]; then
    # The table: the screens the desktop users met it on, at the scales they use; Qt's
    # two ways of scaling (the whole program, and per screen).
    cases=("$@")
    [ ${#cases[@]} = 0 ] && cases=(
        "1366x768 QT_SCALE_FACTOR=1"
        "1366x768 QT_SCALE_FACTOR=1.5"
        "1366x768 QT_SCALE_FACTOR=2"
        "1280x1024 QT_SCALE_FACTOR=1.5"
        "1280x1024 QT_SCREEN_SCALE_FACTORS=2"
        # Fractional scales, where Qt's rounding put frames a pixel or two past the edge,
        # and the search window at twice the size on a small screen.
        "800x600 QT_SCALE_FACTOR=1.25"
        "800x600 QT_SCALE_FACTOR=1.5"
        "800x600 QT_SCALE_FACTOR=2"
        "1024x768 QT_SCALE_FACTOR=1.5"
        "1440x900 QT_SCALE_FACTOR=1.75"
    )
    . "$here/testlib.sh"
    # in_own_server SIZE SCALE: the case in an X server of that size.
    in_own_server() {
        XSERVER_SCREEN=${1}x24 "$here/../xserver.sh" "$0" "$program" "$manager" --case "$1" "$2" ||
            fail "the windows at $1 $2 under $manager"
    }
    for c in "${cases[@]}"; do
        read -r size scale <<<"$c"
        test_case "$c" in_own_server "$size" "$scale"
    done
    passed "scaled screens ($manager)"
fi

size=$2
scale=$3
. "$here/testlib.sh"
export "${scale?}"
label="$manager $size $scale"
printf 'Beispiel;Anna;Geburtstag;01;01;1960;366;366\r\n' >"$work/GEDENKOR.DAT"

case "$manager" in
openbox) start_openbox ;;
icewm)
    command -v icewm >/dev/null || fatal "icewm missing (scripts/setup.sh installs it)"
    mkdir -p "$work/home"
    HOME=$work/home icewm >"$work/icewm.log" 2>&1 &
    wm_pid=$!
    trap 'kill "$wm_pid" 2>/dev/null; if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi; rm -rf "$work"' EXIT
    # Its task bar is up when the work area leaves room for it.
    icewm_up() {
        xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' && xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q 'window id'
    }
    until_true 10 icewm_up || fatal "icewm did not start: $(cat "$work/icewm.log")"
    ;;
esac

# area: "x y width height" of the available area the window manager announces.
area() {
    xprop -root _NET_WORKAREA | sed -n 's/.*= //p' | tr -d ' ' | cut -d, -f1-4 | tr , ' '
}
n=0
# inside NAME WINDOW: the frame lies in the area, within 10 s (the manager frames a window
# a moment after it is mapped, and the program moves it once it knows the frame).
in_area() {
    read -r fx fy fw fh < <(frame "$1")
    [ "$fx" -ge "$ax" ] && [ "$fy" -ge "$ay" ] && [ $((fx + fw)) -le $((ax + aw)) ] &&
        [ $((fy + fh)) -le $((ay + ah)) ] && [ "$fh" -gt 20 ]
}
inside() {
    local ax ay aw ah fx fy fw fh
    read -r ax ay aw ah < <(area)
    until_true 10 in_area "$2"
    if [ -n "${GEDENKOR_SCREENSHOTS:-}" ]; then
        n=$((n + 1))
        /usr/bin/python3 "$here/xshot.py" "$GEDENKOR_SCREENSHOTS/${manager}-${size}-${scale#*=}-$n-${1// /-}.png"
    fi
    [ "$fx" -ge "$ax" ] && [ "$fy" -ge "$ay" ] && [ $((fx + fw)) -le $((ax + aw)) ] &&
        [ $((fy + fh)) -le $((ay + ah)) ] && return 0
    fail "$label: $1 frame $fx,$fy ${fw}x$fh, available area $ax,$ay ${aw}x$ah"
}
# allows NAME WINDOW ACTION yes|no: whether openbox offers that action (_NET_WM_ALLOWED_ACTIONS)
# for the window: the fixed-size windows get no maximise and no resize from it.
allows() {
    [ "$manager" = openbox ] || return 0
    local got=no
    xprop -id "$2" _NET_WM_ALLOWED_ACTIONS | grep -q "_NET_WM_ACTION_$3\b" && got=yes
    [ "$got" = "$4" ] || fail "$label: $1 allows $3: $got, expected $4"
}
# keys_to WINDOW KEYS...: the keys, typed into that window.
keys_to() {
    local w=$1
    shift
    xdotool windowactivate --sync "$w" 2>/dev/null || xdotool windowfocus --sync "$w" 2>/dev/null
    xdotool key "$@"
}

start_copy "$program"
main=$(window '^Gedenkor$') || fatal "$label: main window not shown: $(cat "$work/err")"
inside "main window" "$main"

keys_to "$main" F10 Down Return
if editor=$(window 'Gedenkor    Datenbank'); then
    inside "editor" "$editor"
    keys_to "$editor" Escape
    gone 'Gedenkor    Datenbank' || fail "$label: Escape left the editor open"
else
    fail "$label: editor not opened"
fi

keys_to "$main" F10 Right Down Return
if results=$(window 'Gedenkor  Ausgabe'); then
    inside "results" "$results"
    keys_to "$results" Escape
    gone 'Gedenkor  Ausgabe' || fail "$label: Escape left the results window open"
else
    fail "$label: results window not opened"
fi

keys_to "$main" F10 Right Right Down Return
if info=$(window '^Gedenkor     Information$'); then
    inside "about window" "$info"
    allows "about window" "$info" MAXIMIZE_HORZ no
    allows "about window" "$info" RESIZE no
    keys_to "$info" Escape
    gone '^Gedenkor     Information$' || fail "$label: Escape left the about window open"
else
    fail "$label: about window not opened"
fi
finish 0

# Check mode: the search window for its pause, then the results, whose Escape ends the program.
launch "$work/gedenkor" /C
if search=$(window '^Gedenkor durchsucht die Datenbank$'); then
    inside "search window" "$search"
    allows "search window" "$search" MAXIMIZE_HORZ no
    allows "search window" "$search" RESIZE no
    allows "search window" "$search" MINIMIZE yes
else
    fail "$label: search window not shown"
fi
if results=$(window 'Gedenkor  Ausgabe'); then
    inside "results of check mode" "$results"
    keys_to "$results" Escape
    finish 10
    [ "$status" = 0 ] || fail "$label: Escape in check mode's results: status $status"
else
    fail "$label: results of check mode not shown"
fi
passed "$label"
