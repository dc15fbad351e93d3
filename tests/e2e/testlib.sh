# What the end-to-end scripts share: a private folder (removed at the end, with the
# program of $pid stopped), failures counted, programs run with their output kept, and for
# the tests in an X server, windows waited for and clicked. Sourced after `set -u`.
work=$(mktemp -d)
pid=
trap 'if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
fails=0

fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
# For a step that the later ones cannot do without.
fatal() { echo "FAIL: $*"; exit 1; }
# passed NAME: the last line of a script; its status says whether anything failed.
passed() {
    [ "$fails" = 0 ] && echo "all $1 checks passed"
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

# start_copy PROGRAM: runs a copy of the program from the private folder, beside the data
# file there, in the X server; sets pid.
start_copy() {
    cp "$1" "$work/gedenkor"
    QT_QPA_PLATFORM=xcb "$work/gedenkor" &
    pid=$!
}

# window PATTERN: the id of the first visible window whose title matches, waiting up to 10 s.
window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
# gone PATTERN: waits up to 5 s until no visible window's title matches.
gone() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
# click WINDOW X Y: a left click at that point of the window.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }
