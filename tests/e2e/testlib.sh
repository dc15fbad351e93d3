# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# What the end-to-end scripts share: a private folder (removed at the end, with the
# program of $pid stopped), named cases and failures counted, programs run with their output
# kept, and for the tests in an X server, programs started and waited for, windows, focus and
# the program's answers waited for, and windows clicked. Sourced after `set -u`.
e2e=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
pid=
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
fails=0
case_name=
case_fails=0
cases_run=0
cases_skipped=0

# fail MESSAGE: a failed check, named by the case it belongs to; the case goes on.
fail() { echo "FAIL: ${case_name:+$case_name: }$*"; fails=$((fails + 1)); }
# fatal MESSAGE: a failed step that the later ones cannot do without: the script ends.
fatal() {
    echo "FAIL: ${case_name:+$case_name: }$*"
    [ -n "$case_name" ] && echo "not ok - $case_name"
    exit 1
}

# test_case NAME COMMAND [ARGS...]: one case, as git's test_expect_success runs one: the
# command (a function of the script) runs in the script's shell, every failure line names
# the case, and "ok - NAME" or "not ok - NAME" says how it went. A case sets up what it
# needs itself, so that it can run alone: with GEDENKOR_TEST_CASE set, only the cases whose
# names contain it (a shell pattern: * ? [...] work) run, and the others print "skip - NAME".
test_case() {
    local _tc_name=$1
    shift
    # shellcheck disable=SC2053 # the selection is a pattern on purpose
    if [ -n "${GEDENKOR_TEST_CASE:-}" ] && [[ $_tc_name != *$GEDENKOR_TEST_CASE* ]]; then
        echo "skip - $_tc_name"
        cases_skipped=$((cases_skipped + 1))
        return 0
    fi
    case_name=$_tc_name
    case_fails=$fails
    case_skip=
    cases_run=$((cases_run + 1))
    "$@"
    if [ "$fails" != "$case_fails" ]; then
        echo "not ok - $_tc_name"
    elif [ -n "$case_skip" ]; then
        echo "skip - $_tc_name ($case_skip)"
    else
        echo "ok - $_tc_name"
    fi
    case_name=
}
# skip_case REASON: in a case that cannot check its behaviour here (as root, say): the case
# is told skipped with the reason; it returns by itself after.
skip_case() { case_skip=$1; }

# passed NAME: the last line of a script; its status says whether anything failed.
passed() {
    if [ "$cases_run" = 0 ] && [ "$cases_skipped" != 0 ]; then
        echo "no case of $1 matches GEDENKOR_TEST_CASE=${GEDENKOR_TEST_CASE:-}"
    elif [ "$fails" = 0 ]; then
        echo "all $1 checks passed${GEDENKOR_TEST_CASE:+ (the cases matching GEDENKOR_TEST_CASE=$GEDENKOR_TEST_CASE)}"
    fi
    exit $((fails > 0))
}

# run EXPECTED_STATUS ARGS... : runs a program, keeps stdout and stderr in files.
run() {
    local want=$1
    shift
    "$@" >"$work/out" 2>"$work/err"
    local got=$?
    [ "$got" = "$want" ] || fail "$* exited $got, expected $want ($(head -c 300 "$work/err"))"
}

now_ms() { date +%s%3N; }

# launch PROGRAM ARGS...: runs the program in the background on the X server, its output in
# $work/out and $work/err; at the local time $today when that is set (libfaketime preloaded,
# so that $! is the program itself and not a wrapper). Sets pid and started (ms).
launch() {
    started=$(now_ms)
    if [ -n "${today:-}" ]; then
        LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 FAKETIME="@$today" \
            QT_QPA_PLATFORM=xcb "$@" >"$work/out" 2>"$work/err" &
    else
        QT_QPA_PLATFORM=xcb "$@" >"$work/out" 2>"$work/err" &
    fi
    pid=$!
}

# start_copy PROGRAM ARGS...: starts a copy of the program from the private folder, beside
# the data file there.
start_copy() {
    cp "$1" "$work/gedenkor"
    shift
    launch "$work/gedenkor" "$@"
}

# finish SECONDS: waits for the program to end; sets status and elapsed (ms). A program
# still running after SECONDS is killed and gets status "hung".
finish() {
    local end=$(($(now_ms) + $1 * 1000))
    while kill -0 "$pid" 2>/dev/null && [ "$(now_ms)" -lt "$end" ]; do sleep 0.05; done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        wait "$pid" 2>/dev/null
        status=hung
    else
        wait "$pid"
        status=$?
    fi
    pid=
    elapsed=$(($(now_ms) - started))
}

# start_main: the program $program, copied beside the data file in the private folder, in
# normal mode; sets main to its main window. (editorlib.sh starts it moved aside.)
start_main() {
    start_copy "$program"
    main=$(window '^Gedenkor$') || fatal "main window not shown: $(cat "$work/err")"
}
# running: the program started by start_main, unless it runs already.
running() {
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && return 0
    start_main
}
# keys KEYS...: typed into the window that has the keyboard, a moment between two keys;
# returns once the program ($main) has handled them.
keys() {
    xdotool key --delay 60 "$@"
    settled || fail "the program did not answer after the keys $*"
}
# editor_by_keys: F10 in the main window of the running program, "Datei" > "Öffnen"; sets
# editor, which has the keyboard then.
editor_by_keys() {
    running
    focus "$main" || fatal "the main window did not get the keyboard"
    keys F10 Down Return
    editor=$(window 'Gedenkor    Datenbank') || fatal "F10, Down, Enter opened no editor"
    focus "$editor" || fatal "the editor did not get the keyboard"
}

# stop: ends the program of $pid, if one runs.
stop() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    pid=
}

# shown PATTERN: the id of the first visible window whose title matches, at this moment.
shown() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }

# window PATTERN [SECONDS]: the id of the first visible window whose title matches, waiting
# up to SECONDS (10). The caller's failure line names the window.
window() {
    local end=$(($(now_ms) + ${2:-10} * 1000)) id
    while [ "$(now_ms)" -lt "$end" ]; do
        id=$(shown "$1")
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
}

# gone PATTERN [SECONDS]: waits up to SECONDS (10) until no visible window's title matches.
gone() {
    local end=$(($(now_ms) + ${2:-10} * 1000))
    while [ "$(now_ms)" -lt "$end" ]; do
        [ -z "$(shown "$1")" ] && return 0
        sleep 0.05
    done
    return 1
}

# until_true SECONDS COMMAND...: runs the command every 50 ms until it succeeds, for at most
# SECONDS; its status is the command's last. For any state without a helper of its own.
until_true() {
    local end=$(($(now_ms) + $1 * 1000))
    shift
    until "$@"; do
        [ "$(now_ms)" -lt "$end" ] || return 1
        sleep 0.05
    done
}

# file_is WANT [SECONDS]: waits up to SECONDS (10) for the data file $work/GEDENKOR.DAT to
# hold exactly these bytes (printf form).
file_is() {
    printf "$1" >"$work/want"
    until_true "${2:-10}" cmp -s "$work/GEDENKOR.DAT" "$work/want"
}

# file_has PATTERN [SECONDS]: waits up to SECONDS (10) for a line of the data file to match
# the grep pattern.
file_has() { until_true "${2:-10}" grep -q -- "$1" "$work/GEDENKOR.DAT" 2>/dev/null; }

# settled [WINDOW]: returns once the program that owns the window ($main when none is named)
# has handled every event sent to the X server before (xping.py: two round trips through its
# event loop), the mark after which "nothing more happened" can be checked; status 1 and
# the reason on stderr when it does not answer within 10 s.
settled() { "$e2e/xping.py" "${1:-$main}"; }

# focused WINDOW: waits up to 10 s until the window has the keyboard (the X input focus).
focused() { until_true 10 test "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))"; }

# focus WINDOW: gives the window the keyboard, as a window manager would (no click), and
# returns once it has it.
focus() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null
    focused "$1"
}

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

# watch_names SECONDS: while the program runs, notes every window name it shows in $work/seen.
watch_names() {
    local end=$(($(now_ms) + $1 * 1000)) id
    : >"$work/seen"
    while kill -0 "$pid" 2>/dev/null && [ "$(now_ms)" -lt "$end" ]; do
        for id in $(xdotool search --onlyvisible --pid "$pid" --name . 2>/dev/null); do
            xdotool getwindowname "$id" >>"$work/seen" 2>/dev/null
        done
        sleep 0.05
    done
    sort -u -o "$work/seen" "$work/seen"
}

# click WINDOW X Y: a left click at that point of the window; returns once the program has
# handled it (settled), or at once when the click ended the program or took its window away.
click() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
    settled "$1" 2>/dev/null
    return 0
}

# start_openbox: a window manager on the X server, its settings and caches in the private
# folder; stopped at the end. Returns once it manages the screen: it announces itself
# (_NET_SUPPORTING_WM_CHECK) some 200 ms before it has taken over the windows there
# (_NET_CLIENT_LIST), and a window mapped in between was seen never to be shown.
start_openbox() {
    command -v openbox >/dev/null || fatal "openbox missing (scripts/setup.sh installs it)"
    mkdir -p "$work/home/config" "$work/home/cache"
    HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_CACHE_HOME=$work/home/cache \
        openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    trap 'kill "$wm" 2>/dev/null; if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi; rm -rf "$work"' EXIT
    for _ in $(seq 100); do
        xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    fatal "openbox did not start ($(cat "$work/openbox.log"))"
}

. "$(dirname "${BASH_SOURCE[0]}")/busconfig.sh"

# accessibility_bus PYTHON: starts at-spi-bus-launcher on the private session bus the test
# runs on (dbus-run-session), after checking what a screen-reader test needs; sets bus.
accessibility_bus() {
    local launcher=/usr/libexec/at-spi-bus-launcher
    [ -x "$launcher" ] || fatal "at-spi-bus-launcher missing (Debian at-spi2-core)"
    "$1" -c 'import pyatspi' 2>/dev/null || fatal "pyatspi missing (Debian python3-pyatspi)"
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || fatal "no private session bus (run under dbus-run-session)"
    "$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
    bus=$!
}
