#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# The real program under Wayland: a headless weston of its own (the compositor places the
# windows), Qt's wayland platform. Check mode ends by itself without hits and without a
# data file; in normal mode the editor, the results and the about window open from the main
# window and close by OK, pressed through the AT-SPI tree (wayland_drive.py), since nothing
# can type into a Wayland session from outside. Run as:
#   dbus-run-session -- wayland_test.sh PROGRAM PYTHON
set -u
program=$1
python=$2
here=$(dirname "$0")
. "$here/testlib.sh"
command -v weston >/dev/null || fatal "weston missing (scripts/setup.sh installs it)"
[ -n "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland-generic.so' 2>/dev/null | head -n 1)" ] ||
    fatal "Qt's wayland platform missing (Debian qt6-wayland)"
"$python" -c 'import pyatspi' 2>/dev/null || fatal "pyatspi missing (Debian python3-pyatspi)"

weston --backend=headless-backend.so --socket=gedenkor-test --width=1366 --height=768 --idle-time=0 \
    >"$work/weston.log" 2>&1 &
compositor=$!
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/launcher.log" 2>&1 &
bus=$!
trap 'kill "$bus" "$compositor" 2>/dev/null; if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi; rm -rf "$work"' EXIT
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/gedenkor-test" ] && break
    sleep 0.05
done
[ -S "$XDG_RUNTIME_DIR/gedenkor-test" ] || fatal "weston did not start: $(cat "$work/weston.log")"
export WAYLAND_DISPLAY=gedenkor-test QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
cp "$program" "$work/gedenkor"

# wayland_run ARGS...: the program in the background on the compositor.
wayland_run() {
    started=$(now_ms)
    "$work/gedenkor" "$@" >"$work/out" 2>"$work/err" &
    pid=$!
}

# Check mode: no hit, and no data file: the search window for the pause, then the end.
check_mode_ends() {
    rm -f "$work/GEDENKOR.DAT"
    if [ "$1" = "no hit" ]; then
        printf 'Beispiel;Anna;Geburtstag;01;01;1960;0;0\r\n' >"$work/GEDENKOR.DAT"
        [ "$(date +%d%m)" = 0101 ] && printf 'Beispiel;Anna;Geburtstag;01;07;1960;0;0\r\n' >"$work/GEDENKOR.DAT"
    fi
    wayland_run /C
    finish 10
    [ "$status" = 0 ] || fail "check mode, $1: status $status ($(head -c 300 "$work/err"))"
    [ "$elapsed" -ge 1500 ] || fail "check mode, $1: ended after $elapsed ms, before the pause"
}
for c in "no hit" "no data file"; do
    test_case "check mode, $c: the search window for the pause, then the end" check_mode_ends "$c"
done

# Normal mode: every window opens and closes.
every_window() {
    printf 'Beispiel;Anna;Geburtstag;01;01;1960;366;366\r\n' >"$work/GEDENKOR.DAT"
    wayland_run
    "$python" "$here/wayland_drive.py" >"$work/drive" 2>&1 || fail "$(cat "$work/drive")"
    kill -0 "$pid" 2>/dev/null || fail "the program ended: $(head -c 300 "$work/err")"
    stop
}
test_case "normal mode: the editor, the results and the about window open and close by OK" every_window
passed "Wayland"
