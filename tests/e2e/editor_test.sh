#!/bin/bash
# The real program in a real X window (Xvfb, no window manager): open the editor from the
# main window, add an entry, type a name, press OK, and find the line in the data file
# beside the program.
set -u
program=$1
. "$(dirname "$0")/testlib.sh"
printf 'Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\n' >"$work/GEDENKOR.DAT"
start_copy "$program"
main=$(window '^Gedenkor$') || fatal "main window not shown"
# The menu bar sits above the 182 pixels of client area; the wrench button is centred in
# the 38-pixel strip below it, 10 pixels from the left.
eval "$(xdotool getwindowgeometry --shell "$main")"
menu=$((HEIGHT - 182))
click "$main" 26 $((menu + 19))
editor=$(window 'Gedenkor    Datenbank') || fatal "editor not opened by the wrench button"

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
cmp -s "$work/GEDENKOR.DAT" "$work/want" || fatal "data file after OK: $(od -c "$work/GEDENKOR.DAT")"
xdotool search --onlyvisible --name 'Datenbank' >/dev/null 2>&1 && fatal "editor still open after OK"
kill -0 "$pid" 2>/dev/null || fatal "program ended"
echo "PASS: editor added Muster;Erika;;01;01;1960;3;1"
