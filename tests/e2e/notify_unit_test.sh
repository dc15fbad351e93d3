#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# gedenkor-notify.service under a real user manager, with its hardening: systemd --user on
# the test's own session bus and runtime folder starts the unit as the install writes it;
# the notification comes in a real dunst, its action "Anzeigen" opens the results window,
# and without a notification service the fallback window opens; the process runs with the
# unit's restrictions (no new privileges, a system call filter). Run as root, the manager and
# everything on its bus run as nobody, as a user's would, in a private mount namespace in
# which /run/systemd/system says the machine runs systemd (the check systemd --user makes
# first). Where no user manager can start, the test says so in its SKIP line.
# In an X server of its own (tests/xserver.sh). $1 gedenkor-cli, $2 gedenkor, $3 cmake,
# $4 the source folder; "session FOLDER" is the part that runs on the bus.
set -u
phase=outer
if [ "${1:-}" = session ]; then
    phase=session
    shared=$2
    shift 2
fi
. "$(dirname "$0")/testlib.sh"

if [ "$phase" = outer ]; then
    cli=$1 gedenkor=$2 cmake=$3 source_dir=$4
    for tool in systemd-analyze dbus-daemon dunst dunstctl xdotool; do
        command -v "$tool" >/dev/null || fatal "$tool missing (scripts/setup.sh installs it)"
    done
    # What the unit and the manager read, open to the user that runs them; the programs are
    # copied (the build folder may be closed to that user).
    shared=$work/shared
    mkdir -p "$shared/progs" "$shared/data/gedenkor"
    chmod 755 "$work"
    bin=$(dirname "$cli")
    cp "$cli" "$bin/gedenkor-cli-helper" "$gedenkor" "$shared/progs/"
    # So are the scripts of the part on the bus (a fresh clone in a folder of mode 0700).
    mkdir "$shared/scripts"
    cp "$(dirname "$0")"/*.sh "$(dirname "$0")"/*.py "$shared/scripts/"
    entry="Heute;Hans;Geburtstag;$(date +%d);$(date +%m);1960;1;1"
    printf '%s\r\n' "$entry" >"$shared/progs/GEDENKOR.DAT"
    printf '%s\r\n' "$entry" >"$shared/data/gedenkor/GEDENKOR.DAT"
    "$cmake" -DTEMPLATE_DIR="$source_dir/resources/desktop" -DOUTPUT_DIR="$shared/gen" -DAPP_ID=local.gedenkor.gedenkor \
        -DDESKTOP_ID=gedenkor -DICON_NAME=gedenkor -DPROGRAM="$shared/progs/gedenkor" \
        -DUNIT_TEMPLATE_DIR="$source_dir/resources/systemd" -P "$source_dir/cmake/GedenkorDesktopFiles.cmake" \
        >"$work/gen.log" 2>&1 || fatal "unit generator: $(cat "$work/gen.log")"
    unit=$shared/gen/systemd/gedenkor-notify.service
    # The rating of the unit file as systemd sees it.
    XDG_RUNTIME_DIR=$work/run systemd-analyze security --user --offline=true "$unit" >"$work/security" 2>&1 ||
        fail "systemd-analyze security: $(tail -3 "$work/security")"
    rating=$(sed -n 's/.*Overall exposure level for gedenkor-notify.service: \([0-9.]*\).*/\1/p' "$work/security")
    echo "systemd-analyze security --user --offline=true gedenkor-notify.service: $rating"
    [ -n "$rating" ] && [ "${rating%.*}" -lt 6 ] || fail "the unit is rated $rating, expected below 6"
    for directive in NoNewPrivileges=yes UMask=0077 LockPersonality=yes RestrictRealtime=yes RestrictSUIDSGID=yes \
        SystemCallArchitectures=native 'RestrictAddressFamilies=AF_UNIX'; do
        grep -qx "$directive" "$unit" || fail "the unit lacks $directive"
    done
    # Never what would break it: the X socket in /tmp, the bus, the files in the home folder, Qt.
    grep -E '^(PrivateTmp|PrivateNetwork|ProtectHome|MemoryDenyWriteExecute)=' "$unit" &&
        fail "the unit has a directive that breaks the reminder"
    chmod -R a+rX "$shared"
    if [ "$(id -u)" = 0 ]; then
        chown -R 65534:65534 "$shared"
        # A user's manager gets a control group of its own from the system's (user@.service,
        # Delegate=yes): here a group below the test's, given to nobody, removed at the end.
        unshare -m -- bash -c '
            mount --make-rprivate / && mount -t tmpfs -o mode=755 tmpfs /run/systemd && mkdir /run/systemd/system ||
                { echo "SKIP (user manager): no private mount namespace for /run/systemd here"; exit 0; }
            groups=()
            for h in /sys/fs/cgroup/systemd /sys/fs/cgroup/unified /sys/fs/cgroup; do
                [ -w "$h/cgroup.procs" ] || continue
                # Groups of earlier runs that were killed, empty for a while now.
                find "$h" -maxdepth 1 -name "gedenkor-unit-test-*" -mmin +10 -exec find {} -depth -type d -empty -delete \; 2>/dev/null
                mkdir "$h/gedenkor-unit-test-$$" && chown -R 65534:65534 "$h/gedenkor-unit-test-$$" &&
                    echo $$ >"$h/gedenkor-unit-test-$$/cgroup.procs" && groups+=("$h")
            done
            # Bounded, so that what is left in the group can be ended here.
            timeout -k 5 90 setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$1/home" TMPDIR="$1" \
                bash "$2" session "$1"
            status=$?
            [ $status = 124 ] && echo "FAIL: the part on the bus did not end within 90 s"
            for h in "${groups[@]}"; do
                echo $$ >"$h/cgroup.procs"
                # Whatever of the group still runs (the manager, dunst, the bus) is this test'"'"'s.
                for p in $(find "$h/gedenkor-unit-test-$$" -name cgroup.procs -exec cat {} \;); do kill -9 "$p" 2>/dev/null; done
            done
            for h in "${groups[@]}"; do
                for _ in $(seq 50); do
                    find "$h/gedenkor-unit-test-$$" -depth -type d -exec rmdir {} \; 2>/dev/null
                    [ -d "$h/gedenkor-unit-test-$$" ] || break
                    sleep 0.1
                done
            done
            exit $status
        ' unit-test "$shared" "$shared/scripts/$(basename "$0")"
    else
        HOME=$shared/home TMPDIR=$shared bash "$0" session "$shared"
    fi
    status=$?
    [ $status = 0 ] || fail "the part on the bus failed ($status)"
    passed notify_unit
fi

# --- session: the bus, dunst and the user manager, as the user that runs them ----------------
. "$(dirname "$0")/notify_window.sh"
mkdir -p "$HOME"
bus_pid= dunst_pid= manager_pid=
trap 'for p in $manager_pid $dunst_pid $bus_pid; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
mkdir "$work/bus"
private_bus_config "$work/bus/bus.conf"
dbus-daemon --config-file="$work/bus/bus.conf" --nofork --print-address=3 3>"$work/bus/address" 2>/dev/null &
bus_pid=$!
until_true 10 test -s "$work/bus/address" || fatal "no session bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus/address")

start_dunst() {
    printf '[global]\n    stack_duplicates = false\n[urgency_normal]\n    timeout = 0\n' >"$work/dunstrc"
    dunst -config "$work/dunstrc" >"$work/dunst.log" 2>&1 &
    dunst_pid=$!
    until_true 10 dunstctl is-paused || fatal "dunst did not come up: $(cat "$work/dunst.log")"
}
start_dunst

export XDG_RUNTIME_DIR=$work/um-run XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
export XDG_DATA_HOME=$shared/data
mkdir -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_CONFIG_HOME/systemd/user"
cp "$shared/gen/systemd/gedenkor-notify.service" "$shared/gen/systemd/gedenkor-sync.service" "$XDG_CONFIG_HOME/systemd/user/"
/usr/lib/systemd/systemd --user >"$work/manager.log" 2>&1 &
manager_pid=$!
if ! until_true 10 test -S "$XDG_RUNTIME_DIR/systemd/private"; then
    kill -0 "$manager_pid" 2>/dev/null && kill "$manager_pid"
    wait "$manager_pid" 2>/dev/null
    echo "SKIP (user manager): systemd --user does not start here ($(head -c 300 "$work/manager.log" | tr '\n' ' '))"
    exit 0
fi
fallback_setup "$shared/progs/gedenkor"
# The sanitizer build's options reach the units too; its leak check stops the threads with
# ptrace, which the units' system call filter forbids, so it is off there (also where no
# ASAN_OPTIONS are set: LeakSanitizer is on by default).
systemctl --user set-environment DISPLAY="$DISPLAY" DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
    XDG_STATE_HOME="$XDG_STATE_HOME" XDG_DATA_HOME="$XDG_DATA_HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" \
    GEDENKOR_SHOW_PROGRAM="$work/gui/show" LC_ALL=C.UTF-8 \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0" ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} ||
    fatal "the manager's environment"
systemctl --user daemon-reload

unit=gedenkor-notify.service
prop() { systemctl --user show -p "$1" --value "$unit"; }
is_state() { [ "$(prop ActiveState)" = "$1" ]; }
shown_count() { [ "$(dunstctl count displayed 2>/dev/null)" = "$1" ]; }
# finished: the unit has run to its end (inactive again), successfully.
finished() {
    until_true 30 is_state inactive || fail "the unit is still $(prop ActiveState)"
    [ "$(prop Result)" = success ] && [ "$(prop ExecMainStatus)" = 0 ] ||
        fail "the unit ended with $(prop Result), status $(prop ExecMainStatus): $(journal)"
}
journal() { tail -5 "$work/manager.log" | tr '\n' ' '; }

notification_and_action() {
    rm -rf "$XDG_STATE_HOME"
    systemctl --user start "$unit" || fail "start: $(journal)"
    until_true 20 shown_count 1 || { fail "no notification: $(journal)"; return; }
    # The process runs with the unit's restrictions.
    main=$(prop MainPID)
    grep -q '^NoNewPrivs:[[:space:]]*1' "/proc/$main/status" || fail "notify runs without NoNewPrivileges"
    grep -q '^Seccomp:[[:space:]]*2' "/proc/$main/status" || fail "notify runs without its system call filter"
    dunstctl action 0
    fallback_window || fail "Anzeigen opened no results window"
    finished
    grep -q "^$(date +%Y-%m-%d) " "$XDG_STATE_HOME/gedenkor/notify-shown" || fail "what was shown is not kept"
    [ "$(stat -c %a "$XDG_STATE_HOME/gedenkor/notify-shown")" = 600 ] || fail "the state file is not 0600"
    dunstctl close-all
}
test_case "the notification and its action Anzeigen under the unit" notification_and_action

# The timer's order with an account on a server that hangs (a socket that takes connections
# and never answers): starting the reminder starts gedenkor-sync.service first, which fails
# at the run's deadline (GEDENKOR_DAV_RUN_SECONDS, 3 s here, 110 s in the unit), and the
# notification still comes right after it.
hanging_sync() {
    rm -rf "$XDG_STATE_HOME"
    /usr/bin/python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(16)
open(sys.argv[1] + ".tmp", "w").write(str(s.getsockname()[1]))
import os; os.rename(sys.argv[1] + ".tmp", sys.argv[1]); time.sleep(600)' "$work/silent.port" &
    local silent=$!
    until_true 10 test -s "$work/silent.port" || { fail "the silent server did not start"; return; }
    local port
    port=$(cat "$work/silent.port")
    mkdir -p -m 700 "$XDG_CONFIG_HOME/gedenkor"
    printf '[haenger]\nserver = http://127.0.0.1:%s/\nuser = u\npassword = netrc\naddressbook = http://127.0.0.1:%s/u/book/\n' \
        "$port" "$port" >"$XDG_CONFIG_HOME/gedenkor/accounts"
    chmod 600 "$XDG_CONFIG_HOME/gedenkor/accounts"
    printf 'machine 127.0.0.1 login u password p\n' >"$HOME/.netrc"
    chmod 600 "$HOME/.netrc"
    systemctl --user set-environment GEDENKOR_DAV_RUN_SECONDS=3 HOME="$HOME"
    local begin took
    begin=$(now_ms)
    systemctl --user start "$unit" || fail "start: $(journal)"
    # Without the run's deadline the sync would wait the request's 60 s; the bounds stay
    # below that and far above the 3 s, which a machine busy with the builds beside the
    # tests stretched to 20 s. What ended the sync is read from accounts below.
    until_true 50 shown_count 1 || fail "no notification after the hanging sync: $(journal)"
    took=$(($(now_ms) - begin))
    [ "$took" -lt 45000 ] || fail "the notification came $took ms after the start (deadline 3 s)"
    local sync=gedenkor-sync.service
    [ "$(systemctl --user show -p Result --value "$sync")" = exit-code ] ||
        fail "the sync should have failed: $(systemctl --user show -p Result -p ExecMainStatus "$sync" | tr '\n' ' ')"
    local sync_end notify_start
    sync_end=$(systemctl --user show -p ExecMainExitTimestampMonotonic --value "$sync")
    notify_start=$(prop ExecMainStartTimestampMonotonic)
    [ -n "$sync_end" ] && [ "$sync_end" -gt 0 ] && [ "$sync_end" -le "$notify_start" ] ||
        fail "the reminder did not start after the sync ended ($sync_end, $notify_start)"
    "$shared/progs/gedenkor-cli" accounts >"$work/accounts.out" 2>&1
    grep -q 'fehlgeschlagen: Die Zeitgrenze des Laufs (3 s' "$work/accounts.out" ||
        fail "accounts after the hanging sync: $(cat "$work/accounts.out")"
    dunstctl close-all
    finished
    systemctl --user unset-environment GEDENKOR_DAV_RUN_SECONDS HOME
    rm -f "$XDG_CONFIG_HOME/gedenkor/accounts"
    kill "$silent"
    wait "$silent" 2>/dev/null
}
test_case "the reminder after a sync whose server hangs, at most the deadline later" hanging_sync

fallback() {
    rm -rf "$XDG_STATE_HOME"
    kill "$dunst_pid"
    wait "$dunst_pid" 2>/dev/null
    dunst_pid=
    systemctl --user reset-failed "$unit" 2>/dev/null
    systemctl --user start "$unit" || fail "start: $(journal)"
    fallback_window || fail "no fallback window: $(journal)"
    finished
}
test_case "without a notification service the fallback window under the unit" fallback

systemctl --user exit 2>/dev/null
until_true 10 eval '! kill -0 "$manager_pid" 2>/dev/null' || kill "$manager_pid"
manager_pid=
passed notify_unit_session
