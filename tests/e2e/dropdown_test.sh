#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# A drop-down's list opened on a typed month that is no item, in the real program in a real
# X window (Xvfb, no window manager): a click into Name closes the list and lands in Name,
# so the next typing goes there and the month keeps what was typed.
set -u
program=$1
. "$(dirname "$0")/testlib.sh"
# The click beside the open list lands in Name.
click_beside_list() {
    printf 'Beispiel;Hans;Hochzeitstag;03;05;1980;3;1\r\n' >"$work/GEDENKOR.DAT"
    start_copy "$program"
    main=$(window '^Gedenkor$') || fatal "main window not shown: $(cat "$work/err")"
    xdotool windowmove --sync "$main" 0 0
    focus "$main" || fatal "the main window did not get the keyboard"
    xdotool key --delay 60 F10 Down Return
    editor=$(window 'Gedenkor    Datenbank') || fatal "editor not opened"
    focused "$editor" || fatal "the editor did not get the keyboard"
    # The entry, then Name, Vorname, Tag and the month; "2" typed there, its list opened.
    xdotool key --delay 60 Down Tab Tab Tab Tab ctrl+a
    xdotool type --delay 40 2
    xdotool key alt+Down
    settled "$editor" || fail "the editor did not answer once the list was opened"
    # Name: 26 + 26 + 3 in from the left, in GroupBox1 of Panel3, from the editor's top left.
    click "$editor" 125 132
    xdotool key ctrl+a
    xdotool type --delay 40 Neu
    xdotool key ctrl+s
    file_has '^Neu;' || fail "nothing typed after the click beside the open list was saved: $(od -c "$work/GEDENKOR.DAT" | head -3)"
    grep -q '^Neu;Hans;Hochzeitstag;03;2;1980;3;1' "$work/GEDENKOR.DAT" ||
        fail "the click beside the open list did not land in Name: $(od -c "$work/GEDENKOR.DAT" | head -3)"
}
test_case "a click beside a drop-down's open list closes it and lands in Name" click_beside_list
passed "drop-down"
