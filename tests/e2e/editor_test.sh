#!/bin/bash
# The real program in a real X window (Xvfb, no window manager): open the editor from the
# main window, add an entry, type a name, press OK, and find the line in the data file
# beside the program.
set -u
program=$1
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
pid=
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# The data file lives beside the executable: run a copy in the temporary folder.
cp "$program" "$work/gedenkor"
printf 'Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\n' >"$work/GEDENKOR.DAT"

fail() { echo "FAIL: $*"; exit 1; }

# window NAME: the id of the first window whose title matches NAME, waiting for it.
window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
# click WINDOW X Y: a left click at the point of the window's client area.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }

QT_QPA_PLATFORM=xcb "$work/gedenkor" &
pid=$!
main=$(window '^Gedenkor$') || fail "main window not shown"
# The menu bar sits above the 182 pixels of client area; the wrench button is centred in
# the 38-pixel strip below it, 10 pixels from the left.
eval "$(xdotool getwindowgeometry --shell "$main")"
menu=$((HEIGHT - 182))
click "$main" 26 $((menu + 19))
editor=$(window 'Gedenkor    Datenbank') || fail "editor not opened by the wrench button"

# The add button (29,5 in the top strip, which starts at -1), then the fields.
click "$editor" 45 20
xdotool windowfocus --sync "$editor" 2>/dev/null
xdotool type --delay 30 'Muster'
xdotool key Tab
xdotool type --delay 30 'Erika'
# OK: 553,4 in the bottom strip, which starts at 409.
click "$editor" 581 426

printf 'Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\nMuster;Erika;;01;01;1960;3;1\r\n' >"$work/want"
for _ in $(seq 50); do
    cmp -s "$work/GEDENKOR.DAT" "$work/want" && break
    sleep 0.1
done
cmp -s "$work/GEDENKOR.DAT" "$work/want" || fail "data file after OK: $(od -c "$work/GEDENKOR.DAT")"
xdotool search --onlyvisible --name 'Datenbank' >/dev/null 2>&1 && fail "editor still open after OK"
kill -0 "$pid" 2>/dev/null || fail "program ended"
echo "PASS: editor added Muster;Erika;;01;01;1960;3;1"
