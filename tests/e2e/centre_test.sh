#!/bin/bash
# The windows that open centred on the screen are centred by their frame, under a window
# manager (openbox, which adds a title bar and borders) as without one: the main window, the
# about window and the search window of check mode. Run in an X server of its own; $1 is
# the program, $2 "openbox" (the default) or "none": without a window manager the client
# area is the frame.
set -u
program=$1
wm=${2:-openbox}
. "$(dirname "$0")/testlib.sh"
export HOME=$work
printf 'Beispiel;Anna;Geburtstag;01;01;1960;3;1\r\n' >"$work/GEDENKOR.DAT"

if [ "$wm" = openbox ]; then
    command -v openbox >/dev/null || fatal "openbox missing (scripts/setup.sh installs it)"
    openbox --sm-disable >"$work/wm.log" 2>&1 &
    wmpid=$!
    trap 'kill "$wmpid" 2>/dev/null; if [ -n "$pid" ]; then kill "$pid" 2>/dev/null; fi; rm -rf "$work"' EXIT
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fatal "openbox did not start ($(cat "$work/wm.log"))"
fi
read -r screen_w screen_h < <(xdotool getdisplaygeometry)

# centred NAME WINDOW: the window's frame (the client area and the frame extents the
# window manager announces) lies in the middle of the screen, to a pixel.
centred() {
    local x y w h left=0 right=0 top=0 bottom=0 ext
    sleep 0.5  # the window manager's last placement
    eval "$(xwininfo -id "$2" | awk '/Absolute upper-left X/{print "x="$4} /Absolute upper-left Y/{print "y="$4}
                                      /^ *Width:/{print "w="$2} /^ *Height:/{print "h="$2}')"
    ext=$(xprop -id "$2" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    [ -n "$ext" ] && IFS=, read -r left right top bottom <<<"$ext"
    local fx=$((x - left)) fy=$((y - top)) fw=$((w + left + right)) fh=$((h + top + bottom))
    local wx=$(((screen_w - fw) / 2)) wy=$(((screen_h - fh) / 2))
    if [ $((fx - wx)) -lt -1 ] || [ $((fx - wx)) -gt 1 ] || [ $((fy - wy)) -lt -1 ] || [ $((fy - wy)) -gt 1 ]; then
        fail "$1 ($wm): frame at $fx,$fy size ${fw}x$fh, centred would be $wx,$wy"
    fi
}

start_copy "$program"
main=$(window '^Gedenkor$') || fatal "main window not shown"
centred "main window" "$main"

# The about window from the menu "Info" (third in the bar), its one item "Über Gedenkor".
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
click "$main" 130 $(((HEIGHT - 182) / 2))
xdotool key Down Return
if info=$(window '^Gedenkor     Information$'); then
    centred "about window" "$info"
    xdotool key Return
else
    fail "about window not opened"
fi
finish 0

# Check mode: the search window for the pause of 1.5 s.
start "$work/gedenkor" /C
if search=$(window '^Gedenkor durchsucht die Datenbank$'); then
    centred "search window" "$search"
else
    fail "search window not shown"
fi
passed "centring"
