#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# The title-bar controls the window manager offers each window (_NET_WM_ALLOWED_ACTIONS),
# under openbox or icewm: the main window minimise, close and its sizing border but no
# maximise, the about window none of close, minimise and maximise and no resizing, the
# search window minimise and close but no maximise and no resizing. openbox reads none of
# the hints about minimise, maximise and close (only the fixed size takes the maximise
# away); there the main window undoes a maximise instead. With GEDENKOR_SCREENSHOTS set to
# a folder, each window's screen is saved there. Usage: wm_hints_test.sh PROGRAM WM
set -u
program=$1
manager=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/testlib.sh"

case "$manager" in
openbox) start_openbox ;;
icewm)
    command -v icewm >/dev/null || fatal "icewm missing (scripts/setup.sh installs it)"
    mkdir -p "$work/home"
    HOME=$work/home icewm >"$work/icewm.log" 2>&1 &
    wm_pid=$!
    trap 'kill "$wm_pid" $spy 2>/dev/null; if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi; rm -rf "$work"' EXIT
    until_true 10 sh -c "xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q 'window id'" ||
        fatal "icewm did not start: $(cat "$work/icewm.log")"
    ;;
esac
spy=

keys() {
    xdotool key --delay 60 "$@"
    settled || fail "the program did not answer after the keys $*"
}
shot() {
    [ -n "${GEDENKOR_SCREENSHOTS:-}" ] && /usr/bin/python3 "$here/xshot.py" "$GEDENKOR_SCREENSHOTS/hints-$manager-$1.png"
    return 0
}
# allows NAME WINDOW ACTION yes|no: whether the window manager offers that action.
allows() {
    local got=no
    until_true 5 sh -c 'xprop -id "$0" _NET_WM_ALLOWED_ACTIONS | grep -q "= "' "$2"
    xprop -id "$2" _NET_WM_ALLOWED_ACTIONS | grep -q "_NET_WM_ACTION_$3\b" && got=yes
    [ "$got" = "$4" ] || fail "$1 allows $3: $got, expected $4 ($(xprop -id "$2" _NET_WM_ALLOWED_ACTIONS))"
}

printf 'Beispiel;Anna;Geburtstag;01;01;1960;366;366\r\n' >"$work/GEDENKOR.DAT"
start_copy "$program"
main=$(window '^Gedenkor$') || fatal "main window not shown: $(cat "$work/err")"

main_window() {
    allows "the main window" "$main" MINIMIZE yes
    allows "the main window" "$main" CLOSE yes
    allows "the main window" "$main" RESIZE yes
    [ "$manager" = icewm ] && allows "the main window" "$main" MAXIMIZE_HORZ no
    shot main
    # Maximised by openbox all the same (its button, a pager): the window manager's state
    # is watched from before the request, and the last one is not maximised.
    [ "$manager" = openbox ] || return 0
    xprop -spy -id "$main" _NET_WM_STATE >"$work/states" 2>/dev/null &
    spy=$!
    until_true 5 test -s "$work/states"
    "$here/xmaximize.py" "$main"
    if until_true 5 grep -q MAXIMIZED "$work/states"; then
        until_true 5 sh -c '! tail -n 1 "$0" | grep -q MAXIMIZED' "$work/states" ||
            fail "the main window stays maximised: $(tail -n 1 "$work/states")"
    fi
    kill "$spy"
    spy=
}
test_case "the main window: minimise, close and resizing, no maximise" main_window

about_window() {
    focus "$main" || fatal "the main window did not get the keyboard"
    keys F10 Right Right Down Return
    info=$(window '^Gedenkor     Information$') || fatal "the keys showed no about window"
    allows "the about window" "$info" MAXIMIZE_HORZ no
    if [ "$manager" = icewm ]; then
        allows "the about window" "$info" CLOSE no
        allows "the about window" "$info" MINIMIZE no
    else
        allows "the about window" "$info" RESIZE no
    fi
    shot about
    focus "$info" || fail "the about window did not get the keyboard"
    keys Escape
    gone '^Gedenkor     Information$' || fail "Escape left the about window open"
}
test_case "the about window: no close, minimise, maximise or resizing" about_window

search_window() {
    stop
    launch "$work/gedenkor" /C
    search=$(window '^Gedenkor durchsucht die Datenbank$') || fatal "the search window was not shown"
    allows "the search window" "$search" MINIMIZE yes
    allows "the search window" "$search" CLOSE yes
    allows "the search window" "$search" MAXIMIZE_HORZ no
    [ "$manager" = openbox ] && allows "the search window" "$search" RESIZE no
    shot search
    stop
}
test_case "the search window: minimise and close, no maximise or resizing" search_window
passed "window manager hints ($manager)"
