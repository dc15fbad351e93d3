#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# gedenkor-cli notify against a real notification service: dunst on a private session bus
# (dbus-run-session with no service folders, so nothing is started behind the test's back)
# in an X server of the test's own (Xvfb -displayfd -noreset). The cases on the bus are in
# notify_cases.sh; the fallback window is the real gedenkor in that X server.
set -u
cli=$1
python=$2
gedenkor=$3
. "$(dirname "$0")/testlib.sh"
. "$(dirname "$0")/notify_window.sh"
# What notify has shown is kept in the test's folder, never in the user's.
export XDG_STATE_HOME=$work/state
for tool in Xvfb dbus-run-session dunst dunstctl xdotool; do
    command -v "$tool" >/dev/null || fatal "$tool missing (scripts/setup.sh installs it)"
done

xpid=
trap 'if [ -n "$xpid" ]; then kill "$xpid" 2>/dev/null; fi; rm -rf "$work"' EXIT

private_bus_config "$work/bus.conf"

# A bus that cannot be reached. Not an unset address: with DISPLAY set, libdbus would
# launch a bus for the display where dbus-x11 is installed.
no_bus=unix:path=/nonexistent
printf 'Beispiel;Anna;Geburtstag;14;03;1960;3;1\r\n' >"$work/one.dat"
# A session bus is needed: without one, one line that says so, status 1.
no_bus_plain() {
    (unset DISPLAY WAYLAND_DISPLAY && DBUS_SESSION_BUS_ADDRESS=$no_bus XDG_RUNTIME_DIR=$work/run "$cli" notify --date 2024-03-13 --file "$work/one.dat" --wait 0) \
        >"$work/out" 2>"$work/err"
    [ $? = 1 ] || fail "no bus: expected status 1"
    [ "$(wc -l <"$work/err")" = 1 ] && grep -q "Sitzungsbus" "$work/err" || fail "no bus: $(cat "$work/err")"
}
test_case "no bus: one line that says so, status 1" no_bus_plain

Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 800x600x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xpid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fatal "Xvfb gave no display: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n 1 "$work/display")

fallback_setup "$gedenkor"
screen=
nobus() {
    env ${screen:+-u DISPLAY} DBUS_SESSION_BUS_ADDRESS=$no_bus XDG_STATE_HOME="$work/state" \
        GEDENKOR_SHOW_PROGRAM="$work/gui/show" "$cli" notify "$@"
}

# No address at all and no bus of the user's in XDG_RUNTIME_DIR, with a screen: notify
# launches no bus (which would outlive it, with a notification service of its own), but
# has none: one line, status 1. strace sees whether dbus-launch was even tried (LeakSanitizer
# cannot work under ptrace: the sanitizer build's leak check is off for this one run).
no_address() {
    (unset DBUS_SESSION_BUS_ADDRESS && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
        strace -f -qq -e trace=execve -o "$work/launched" "$cli" notify --date 2024-03-13 --file "$work/one.dat" --wait 0) >"$work/out" 2>"$work/err"
    [ $? = 1 ] || fail "no address: expected status 1 ($(cat "$work/err"))"
    [ "$(wc -l <"$work/err")" = 1 ] && grep -q "Sitzungsbus" "$work/err" || fail "no address: $(cat "$work/err")"
    grep -q '^[0-9]* *execve("[^"]*/gedenkor-cli-helper"' "$work/launched" || fail "no address: the helper never ran"
    grep -q 'dbus-launch' "$work/launched" && fail "no address: a session bus was launched: $(grep dbus-launch "$work/launched")"
}
test_case "no address: no bus launched, one line, status 1" no_address

# No address, but the user's bus in XDG_RUNTIME_DIR (systemd's user session): notify uses it.
user_bus() {
    mkdir -m 700 "$work/userrun"
    user_bus=$(dbus-daemon --config-file="$work/bus.conf" --address="unix:path=$work/userrun/bus" --fork --print-pid=1 2>/dev/null) ||
        fatal "no bus in the runtime folder"
    (unset DBUS_SESSION_BUS_ADDRESS && XDG_RUNTIME_DIR=$work/userrun "$cli" notify --date 2024-03-13 --file "$work/one.dat" --wait 0) \
        >"$work/out" 2>"$work/err"
    kill "$user_bus" 2>/dev/null
    grep -q "Kein Benachrichtigungsdienst" "$work/err" || fail "the user's bus in XDG_RUNTIME_DIR: $(cat "$work/err")"
}
test_case "no address, but the user's bus in XDG_RUNTIME_DIR: used" user_bus

# No bus, but a screen: --fallback-window opens the results window instead, and what it
# showed counts for the day, so the next run has nothing to show, bus or not.
no_bus_fallback() {
    rm -rf "$work/state"
    run 0 nobus --date 2024-03-13 --file "$work/one.dat" --fallback-window
    [ -s "$work/err" ] && fail "no bus, --fallback-window: $(cat "$work/err")"
    fallback_window || fail "no bus, --fallback-window: no results window"
    grep -q '^2024-03-13 ' "$work/state/gedenkor/notify-shown" || fail "no bus: the window's hits were not kept as shown"
    run 0 nobus --date 2024-03-13 --file "$work/one.dat"
    [ -s "$work/err" ] && fail "no bus, all shown already: $(cat "$work/err")"
    no_window_program || fail "no bus, all shown already: a results window was started"
}
test_case "no bus, --fallback-window: the results window, counted as shown" no_bus_fallback

# Neither bus nor screen: one line, status 1, nothing counted.
neither_bus_nor_screen() {
    rm -rf "$work/state"
    screen=none
    run 1 nobus --date 2024-03-13 --file "$work/one.dat" --fallback-window
    screen=
    [ "$(wc -l <"$work/err")" = 1 ] && grep -q "Sitzungsbus.*DISPLAY" "$work/err" || fail "no bus, no screen: $(cat "$work/err")"
    [ -e "$work/state/gedenkor/notify-shown" ] && fail "no bus, no screen: hits kept as shown"
}
test_case "neither bus nor screen, --fallback-window: one line, status 1, nothing counted" neither_bus_nor_screen

# A bus that would start a notification service on demand, but the service cannot start
# (dunst installed on a desktop whose bus lacks the display, a daemon that crashes): no
# service answers, so --fallback-window opens the window; without it one line and 1.
broken_service() {
    mkdir "$work/services"
    printf '[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/bin/false\n' \
        >"$work/services/org.freedesktop.Notifications.service"
    sed "s|</busconfig>|<servicedir>$work/services</servicedir></busconfig>|" "$work/bus.conf" >"$work/broken.conf"
    broken_bus=$(dbus-daemon --config-file="$work/broken.conf" --fork --print-address=1 --print-pid=1 2>/dev/null) ||
        fatal "no bus with a broken notification service"
    broken_pid=$(echo "$broken_bus" | sed -n 2p)
    trap 'kill "$broken_pid" 2>/dev/null; if [ -n "$xpid" ]; then kill "$xpid" 2>/dev/null; fi; rm -rf "$work"' EXIT
    broken() {
        DBUS_SESSION_BUS_ADDRESS=$(echo "$broken_bus" | sed -n 1p) XDG_STATE_HOME="$work/state" \
            GEDENKOR_SHOW_PROGRAM="$work/gui/show" "$cli" notify --date 2024-03-13 --file "$work/one.dat" --wait 0 "$@"
    }
    run 1 broken
    [ "$(wc -l <"$work/err")" = 1 ] && grep -q "Benachrichtigungsdienst.*nicht starten" "$work/err" ||
        fail "service that cannot start: $(cat "$work/err")"
    run 0 broken --fallback-window
    [ -s "$work/err" ] && fail "service that cannot start, --fallback-window: $(cat "$work/err")"
    fallback_window || fail "service that cannot start, --fallback-window: no results window"
    kill "$broken_pid" 2>/dev/null
    rm -rf "$work/state"
}
test_case "a notification service that cannot start: one line, or the window" broken_service

# The cases on a private bus of their own; the bus ends with them.
dbus-run-session --config-file="$work/bus.conf" -- bash "$(dirname "$0")/notify_cases.sh" "$cli" "$python" "$gedenkor" \
    2> >(grep -v -e "fd limit" -e "became a monitor" -e "Monitoring connection" >&2)
[ $? = 0 ] || fail "cases on the private bus"
cases_run=$((cases_run + 1)) # those cases tell their own names
passed notify
