#!/bin/bash
# The real gedenkor in a real X server (Xvfb, no window manager), copied with its data
# file into a temporary folder: check mode's endings and pause, normal mode's window.
# Run under xvfb-run; $1 is the program, $2 the folder of the test data.
set -u
bin=$1
data=$2
. "$(dirname "$0")/testlib.sh"

export QT_QPA_PLATFORM=xcb
mkdir "$work/prog"
cp "$bin" "$work/prog/gedenkor"
prog=$work/prog/gedenkor
today='2024-03-13 10:00:00'

now_ms() { date +%s%3N; }

# visible_window NAME: the id of a mapped window of that exact name, or nothing.
visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }

# wait_window NAME SECONDS: waits until such a window is mapped; prints its id.
wait_window() {
    local end=$(($(now_ms) + $2 * 1000)) id
    while [ "$(now_ms)" -lt "$end" ]; do
        id=$(visible_window "$1")
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
}

# start ARGS...: starts the program at the fixed date; sets pid and started.
start() {
    started=$(now_ms)
    faketime "$today" "$prog" "$@" >"$work/out" 2>"$work/err" &
    pid=$!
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
    elapsed=$(($(now_ms) - started))
}

# watch_names SECONDS: while the program runs, notes every window name it shows.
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

# --- Check mode without a data file: the search window, the pause, then the end.
rm -f "$work/prog/GEDENKOR.DAT"
start /C
watch_names 10
finish 5
[ "$status" = 0 ] || fail "/C without data file: status $status ($(head -c 300 "$work/err"))"
[ "$elapsed" -ge 1500 ] || fail "/C without data file ended after $elapsed ms, before the pause was over"
grep -qx "Gedenkor durchsucht die Datenbank" "$work/seen" || fail "/C without data file: search window not seen ($(tr '\n' '|' <"$work/seen"))"
grep -q "Ausgabe" "$work/seen" && fail "/C without data file showed the results window"
grep -qx "Gedenkor" "$work/seen" && fail "/C without data file showed the main window"

# --- Check mode, nothing due; the switch given in quotes loses them on the command line.
printf 'Muster;Otto;Geburtstag;05;02;1960;3;1\r\n' >"$work/prog/GEDENKOR.DAT"
started=$(now_ms)
faketime "$today" bash -c '"$0" "/C"' "$prog" >"$work/out" 2>"$work/err" &
pid=$!
watch_names 10
finish 5
[ "$status" = 0 ] || fail "\"/C\" with nothing due: status $status"
[ "$elapsed" -ge 1500 ] || fail "\"/C\" with nothing due ended after $elapsed ms"
grep -qx "Gedenkor durchsucht die Datenbank" "$work/seen" || fail "\"/C\" with nothing due: no search window"
grep -q "Ausgabe" "$work/seen" && fail "\"/C\" with nothing due showed the results window"

# --- Check mode with something due: the results window, closed with its OK button.
cp "$data/worked-2024-03-13.dat" "$work/prog/GEDENKOR.DAT"
start /C
if id=$(wait_window "Gedenkor  Ausgabe" 10); then
    [ -z "$(visible_window "Gedenkor durchsucht die Datenbank")" ] || fail "search window still shown beside the results"
    [ -z "$(visible_window Gedenkor)" ] || fail "/C with hits showed the main window"
    sleep 0.3
    kill -0 "$pid" 2>/dev/null || fail "/C with hits ended before the results were closed"
    # The OK button: left 198, top 371, 84 x 42 in the client area.
    xdotool mousemove --window "$id" 240 392 click 1
    finish 5
    [ "$status" = 0 ] || fail "/C with hits, OK: status $status"
else
    fail "/C with hits: no window \"Gedenkor  Ausgabe\""
    finish 1
fi

# --- Check mode with an unreadable data file: the error box, then the end with 0.
rm -f "$work/prog/GEDENKOR.DAT"
mkdir "$work/prog/GEDENKOR.DAT"
start /C
if id=$(wait_window Gedenkor 20); then
    [ -n "$(visible_window "Gedenkor durchsucht die Datenbank")" ] || fail "search window gone under the error box"
    xdotool key --window "$id" Return 2>/dev/null  # the box is gone before the key is released
    finish 5
    [ "$status" = 0 ] || fail "/C with a folder as data file: status $status"
    [ -z "$(visible_window Gedenkor)" ] || fail "a window is left after the error"
else
    running=no
    kill -0 "$pid" 2>/dev/null && running=yes
    fail "/C with a folder as data file: no error box (running: $running; windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|'); stderr: $(head -c 300 "$work/err"))"
    finish 1
fi
# --- The same error box, and the search window closed meanwhile (by the window system's
# close request): the program ends with 0 while the box is still up.
start /C
if id=$(wait_window Gedenkor 20); then
    search=$(visible_window "Gedenkor durchsucht die Datenbank")
    if [ -n "$search" ]; then
        "$(dirname "$0")/xclose.py" "$search" || fail "the close request could not be sent"
        finish 5
        [ "$status" = 0 ] || fail "/C, error box up, search window closed: status $status (the close request was dropped?)"
    else
        fail "search window gone under the error box"
        finish 1
    fi
else
    fail "/C with a folder as data file: no error box"
    finish 1
fi
rmdir "$work/prog/GEDENKOR.DAT"

# --- Normal mode: the main window, no search window; "Datei" > "Beenden" ends with 0.
cp "$data/worked-2024-03-13.dat" "$work/prog/GEDENKOR.DAT"
start
if id=$(wait_window Gedenkor 10); then
    [ -z "$(visible_window "Gedenkor durchsucht die Datenbank")" ] || fail "normal mode showed the search window"
    sleep 0.3
    kill -0 "$pid" 2>/dev/null || fail "normal mode ended by itself"
    xdotool mousemove --window "$id" 20 8 click 1
    sleep 0.3
    xdotool key Down Down Return
    finish 5
    [ "$status" = 0 ] || fail "normal mode, Beenden: status $status"
else
    fail "normal mode: no window \"Gedenkor\""
    finish 1
fi

passed "gui end-to-end"
