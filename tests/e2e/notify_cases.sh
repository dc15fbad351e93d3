#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# The cases of notify_test.sh, run on its private session bus with DISPLAY set: dunst is
# started here and what it received is read back from `dunstctl history` once the
# notifications are closed.
set -u
cli=$1
python=$2
gedenkor=$3
. "$(dirname "$0")/testlib.sh"
. "$(dirname "$0")/notify_window.sh"
dunst_pid=
notify_pid=
monitor_pid=
server_pid=
trap 'for p in $notify_pid $dunst_pid $monitor_pid $server_pid; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT

# The data files, on 13 March 2024: two hits (one with markup characters), one hit, none.
printf 'Beispiel;Anna;Geburtstag;14;03;1960;3;1\r\nM&ller;<b>Otto</b>;;13;03;1960;3;1\r\nSpaeter;Sepp;X;20;03;1960;3;1\r\n' >"$work/two.dat"
printf 'Beispiel;Anna;Geburtstag;14;03;1960;3;1\r\n' >"$work/one.dat"
printf 'Spaeter;Sepp;X;20;03;1960;3;1\r\n' >"$work/none.dat"
# The program the action starts, in place of gedenkor: it notes its arguments.
printf '#!/bin/sh\nprintf "%%s|" "$#" "$@" >"%s/started"\n' "$work" >"$work/show"
chmod +x "$work/show"
export GEDENKOR_SHOW_PROGRAM=$work/show
# What notify has shown is kept here; the cases that are not about it start without any.
export XDG_STATE_HOME=$work/state
notify() {
    rm -rf "$XDG_STATE_HOME"
    "$cli" notify --date 2024-03-13 "$@"
}

# A bus without the notification service.
no_service() {
    run 1 notify --file "$work/two.dat" --wait 0
    [ "$(wc -l <"$work/err")" = 1 ] && grep -q "Kein Benachrichtigungsdienst" "$work/err" || fail "no service: $(cat "$work/err")"
    # With --fallback-window the results window instead.
    fallback_setup "$gedenkor"
    GEDENKOR_SHOW_PROGRAM=$work/gui/show run 0 notify --file "$work/two.dat" --fallback-window
    fallback_window || fail "no service, --fallback-window: no results window ($(cat "$work/err"))"
}
test_case "a bus without the notification service: one line, or the results window" no_service

# dunst with the test's settings: the icon looked up in the test's folder, notifications
# kept until closed, and a rule that marks those of normal urgency in their message.
mkdir "$work/icons"
"$python" - "$work/icons/gedenkor.png" <<'PY'
import struct, sys, zlib
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 6, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(b"\x00\xff\x00\x00\xff")) + chunk(b"IEND", b""))
PY
cat >"$work/dunstrc" <<EOF
[global]
    icon_path = $work/icons
    # Every notification is counted on its own, even one just like the one before.
    stack_duplicates = false
[urgency_normal]
    timeout = 0
[mark_normal]
    msg_urgency = normal
    format = "NORMAL %s"
EOF
XDG_CONFIG_HOME=$work dunst -config "$work/dunstrc" >"$work/dunst.log" 2>&1 &
dunst_pid=$!
for _ in $(seq 100); do
    dunstctl is-paused >/dev/null 2>&1 && break
    sleep 0.1
done
dunstctl is-paused >/dev/null 2>&1 || fatal "dunst did not come up: $(cat "$work/dunst.log")"

displayed() { dunstctl count displayed; }
# wait_displayed N: up to 10 s until dunst shows N notifications.
wait_displayed() {
    for _ in $(seq 100); do
        [ "$(displayed)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
# clear: closes every notification and waits until none is shown.
clear() {
    dunstctl close-all
    wait_displayed 0 || fail "notifications still shown after close-all"
}
# history FILE: closes everything and writes what dunst received, one notification per
# line as summary|body|appname|icon file|message|default action, newest first.
history() {
    # A notification just received may wait a moment before dunst shows it.
    for _ in $(seq 100); do
        [ "$(dunstctl count waiting)" = 0 ] && break
        sleep 0.1
    done
    dunstctl close-all
    # Closed, a notification is in the history.
    wait_displayed 0 || fail "notifications still shown after close-all"
    dunstctl history >"$work/history.json"
    "$python" - "$work/history.json" >"$1" <<'PY'
import json, os, sys
for n in json.load(open(sys.argv[1]))["data"][0]:
    f = lambda k: n[k]["data"] if k in n else ""
    print("|".join([f("summary"), f("body").replace("\n", "\\n"), f("appname"), os.path.basename(f("icon_path")),
                    f("message").replace("\n", "\\n"), f("default_action_name")]))
PY
}

# kept DATE FILE: notify as the login entry and the timer run it, with the state of the runs
# before. received FILE: what dunst received since the last call, one notification per line
# as history writes it; a case calls it first to begin afresh.
kept() { "$cli" notify --date "$@" --wait 0; }
seen=0
received() {
    history "$work/all"
    head -n $(($(wc -l <"$work/all") - seen)) "$work/all" >"$1"
    seen=$(wc -l <"$work/all")
}

# Nothing due: no notification, status 0. A missing file: status 1, none either.
nothing_due() {
    run 0 notify --file "$work/none.dat" --wait 0
    run 1 notify --file "$work/fehlt.dat" --wait 0
    grep -q "nicht gefunden" "$work/err" || fail "missing file: $(cat "$work/err")"
    history "$work/h"
    [ -s "$work/h" ] && fail "notifications where nothing was due: $(cat "$work/h")"
}
test_case "nothing due, a missing file: no notification" nothing_due

# Two hits: one notification naming both, plural, markup characters escaped. The call
# itself is watched on the bus too, for what dunst's history does not show: the action
# "Anzeigen" and the urgency byte.
two_hits() {
    dbus-monitor "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" >"$work/monitor" 2>&1 &
    monitor_pid=$!
    # probe N: a call the monitor matches, without arguments, which dunst refuses, sent until
    # the monitor shows it (it may not watch yet); then it has shown every call made before.
    sent_and_seen() {
        dbus-send --session --print-reply --dest=org.freedesktop.Notifications "/probe$1" org.freedesktop.Notifications.Notify >/dev/null 2>&1
        grep -q "path=/probe$1;" "$work/monitor"
    }
    probe() { until_true 10 sent_and_seen "$1" || fail "the bus monitor did not show probe $1: $(cat "$work/monitor")"; }
    probe 1
    rm -rf "$XDG_STATE_HOME"
    run 0 timeout 10 "$cli" notify --date 2024-03-13 --file "$work/two.dat" --wait 0
    history "$work/h"
    probe 2
    kill "$monitor_pid"
    wait "$monitor_pid" 2>/dev/null
    sed -i '/path=\/probe[12];/d' "$work/monitor" # the probes have no arguments: one line each
    [ "$(grep -c 'member=Notify' "$work/monitor")" = 1 ] || fail "expected one Notify call: $(cat "$work/monitor")"
    tr -s ' \n' ' ' <"$work/monitor" >"$work/monitor.flat"
    grep -q 'array \[ string "default" string "Anzeigen" \]' "$work/monitor.flat" || fail "action: $(cat "$work/monitor")"
    grep -q 'string "urgency" variant byte 1 )' "$work/monitor.flat" || fail "urgency: $(cat "$work/monitor")"
    grep -q 'string "Gedenkor" uint32 0 string "gedenkor"' "$work/monitor.flat" || fail "app name, icon: $(cat "$work/monitor")"
    body='Anna Beispiel hat morgen (Donnerstag) Geburtstag ! (14.03.1960)  64 Jahr(e)\n&lt;b&gt;Otto&lt;/b&gt; M&amp;ller hat heute (Mittwoch) irgendeinen Jahrestag ! (13.03.1960)  64 Jahr(e)'
    expected="Gedenkor: 2 Jubiläen|$body|Gedenkor|gedenkor.png|NORMAL Gedenkor: 2 Jubiläen|default"
    [ "$(cat "$work/h")" = "$expected" ] || fail "two hits: got
    $(cat "$work/h")
    expected
    $expected"
}
test_case "two hits: one notification naming both, as sent on the bus" two_hits

# One hit: singular.
one_hit() {
    received "$work/h"
    run 0 notify --file "$work/one.dat" --wait 0
    received "$work/h"
    [ "$(wc -l <"$work/h")" = 1 ] || fail "one notification should have come: $(cat "$work/h")"
    head -n 1 "$work/h" | grep -q '^Gedenkor: 1 Jubiläum|Anna Beispiel hat morgen' || fail "one hit: $(head -n 1 "$work/h")"
}
test_case "one hit: singular" one_hit

# A birthday without a year and a year that is no number: the lines end after the date.
no_year() {
    printf 'Beispiel;Anna;Geburtstag;14;03;;3;1\r\nMuster;Otto;X;13;03;12x;3;1\r\n' >"$work/yearless.dat"
    run 0 notify --file "$work/yearless.dat" --wait 0
    history "$work/h"
    head -n 1 "$work/h" | grep -qF 'Gedenkor: 2 Jubiläen|Anna Beispiel hat morgen (Donnerstag) Geburtstag ! (14.03.)\nOtto Muster hat heute (Mittwoch) X ! (13.03.12x)|' ||
        fail "no year: $(head -n 1 "$work/h")"
}
test_case "a birthday without a year and a year that is no number" no_year

# Many hits: all counted in the summary, twenty lines and one that counts the rest.
many_hits() {
    for i in $(seq 25); do printf 'N%02d;V;X;13;03;1960;3;1\r\n' "$i"; done >"$work/many.dat"
    run 0 notify --file "$work/many.dat" --wait 0
    history "$work/h"
    summary=$(head -n 1 "$work/h" | cut -d'|' -f1)
    lines=$(head -n 1 "$work/h" | cut -d'|' -f2 | sed 's/\\n/\n/g')
    [ "$summary" = "Gedenkor: 25 Jubiläen" ] || fail "many hits: summary $summary"
    [ "$(echo "$lines" | wc -l)" = 21 ] && [ "$(echo "$lines" | tail -n 1)" = "… und 5 weitere" ] &&
        [ "$(echo "$lines" | sed -n 20p)" = "V N20 hat heute (Mittwoch) X ! (13.03.1960)  64 Jahr(e)" ] ||
        fail "many hits: body $lines"
}
test_case "many hits: all counted, twenty lines and the rest counted" many_hits

# Once per hit and day.
once_a_day() {
    received "$work/h"
    rm -rf "$XDG_STATE_HOME"
    cp "$work/two.dat" "$work/day.dat"
    run 0 kept 2024-03-13 --file "$work/day.dat"
    run 0 kept 2024-03-13 --file "$work/day.dat"
    [ -s "$work/err" ] && fail "second run: $(cat "$work/err")"
    received "$work/h"
    [ "$(wc -l <"$work/h")" = 1 ] && grep -q '^Gedenkor: 2 Jubiläen|' "$work/h" || fail "two runs on one day: $(cat "$work/h")"
    [ "$(stat -c %a "$XDG_STATE_HOME/gedenkor")" = 700 ] || fail "state folder: $(stat -c %a "$XDG_STATE_HOME/gedenkor")"
    # An entry due today, added at noon, is the only one of the next run.
    printf 'Neu;Nina;Namenstag;13;03;1990;0;0\r\n' >>"$work/day.dat"
    run 0 kept 2024-03-13 --file "$work/day.dat"
    received "$work/h"
    [ "$(cut -d'|' -f1,2 "$work/h")" = "Gedenkor: 1 Jubiläum|Nina Neu hat heute (Mittwoch) Namenstag ! (13.03.1990)  34 Jahr(e)" ] ||
        fail "entry added during the day: $(cat "$work/h")"
    # The next day everything due is new again (Anna today, Otto yesterday); --all shows all again.
    run 0 kept 2024-03-14 --file "$work/day.dat"
    run 0 kept 2024-03-14 --file "$work/day.dat"
    run 0 kept 2024-03-14 --file "$work/day.dat" --all
    received "$work/h"
    [ "$(cut -d'|' -f1 "$work/h" | tr '\n' ,)" = "Gedenkor: 2 Jubiläen,Gedenkor: 2 Jubiläen," ] &&
        grep -q '^Gedenkor: 2 Jubiläen|Anna Beispiel hat heute (Donnerstag)' "$work/h" || fail "next day, --all: $(cat "$work/h")"
    [ "$(grep -c '^2024-03-1[34] ' "$XDG_STATE_HOME/gedenkor/notify-shown")" = 5 ] ||
        fail "state after two days: $(cat "$XDG_STATE_HOME/gedenkor/notify-shown")"
}
test_case "once per hit and day; an entry added; the next day; --all" once_a_day

# Runs at the same moment (the login entry and a timer catching up): each waits for the one
# before to write, so one notification comes of them.
runs_at_once() {
    received "$work/h"
    rm -rf "$XDG_STATE_HOME"
    together=
    for _ in 1 2 3 4; do
        kept 2024-03-15 --file "$work/two.dat" >/dev/null 2>&1 &
        together="$together $!"
    done
    for p in $together; do wait "$p" || fail "runs at once: a status not 0"; done
    received "$work/h"
    [ "$(wc -l <"$work/h")" = 1 ] || fail "runs at once: $(wc -l <"$work/h") notifications: $(cat "$work/h")"
}
test_case "runs at the same moment give one notification" runs_at_once

# A state that cannot be used never stops the notification: one line on stderr (none for a
# first run), the notification all the same, status 0; a corrupt one is good again after.
# unusable_state ROW HOW SAID: the state made unusable as HOW says, SAID what stderr says.
unusable_state() {
    local row=$1 make_it=$2 said=$3
    received "$work/h"
    rm -rf "$XDG_STATE_HOME"
    mkdir -p "$XDG_STATE_HOME/gedenkor"
    state=$XDG_STATE_HOME/gedenkor/notify-shown
    limit=unlimited
    case $make_it in
        missing) rm -rf "$XDG_STATE_HOME" ;;
        corrupt) printf 'gedenkor notify-shown 1\n2024-03-13 kaputt\n' >"$state" ;;
        folder) mkdir "$state" && touch "$state/x" ;;
        file) rm -rf "$XDG_STATE_HOME/gedenkor" && : >"$XDG_STATE_HOME/gedenkor" ;;
        # A write past the file-size limit fails as on a full disk.
        full) limit=0 ;;
        unreadable) printf 'gedenkor notify-shown 1\n' >"$state" && chmod 000 "$state" ;;
    esac
    if [ "$make_it" = unreadable ] && [ "$(id -u)" = 0 ]; then
        skip_case "root reads it all the same"
        return
    fi
    # stderr through a pipe, which the file-size limit does not touch.
    (ulimit -f $limit && exec "$cli" notify --date 2024-03-13 --file "$work/two.dat" --wait 0 2>&1 >/dev/null) |
        cat >"$work/err"
    rc=${PIPESTATUS[0]}
    received "$work/h"
    [ $rc = 0 ] || fail "$row: status $rc ($(cat "$work/err"))"
    [ "$(wc -l <"$work/h")" = 1 ] && grep -q '^Gedenkor: 2 Jubiläen|' "$work/h" || fail "$row: notification $(cat "$work/h")"
    if [ -z "$said" ]; then
        [ -s "$work/err" ] && fail "$row: $(cat "$work/err")"
    else
        [ "$(wc -l <"$work/err")" = 1 ] && grep -q "^gedenkor-cli: .*$said" "$work/err" || fail "$row: stderr $(cat "$work/err")"
    fi
    if [ "$make_it" = corrupt ] || [ "$make_it" = missing ]; then
        run 0 kept 2024-03-13 --file "$work/two.dat"
        received "$work/h"
        [ -s "$work/h" ] || [ -s "$work/err" ] && fail "$row: the state written was not kept: $(cat "$work/h" "$work/err")"
    fi
}
mapfile -t rows <<'CASES'
missing state file and folder|missing|
corrupt state file|corrupt|ist beschädigt (Zeile 2 ist unlesbar)
a folder in the state file's place|folder|ist keine Datei
the state folder is a file|file|ist kein Ordner
a full disk|full|kann nicht geschrieben werden: Datei zu groß. Dieselben Jubiläen
an unreadable state file|unreadable|kann nicht gelesen werden: keine Berechtigung
CASES
for r in "${rows[@]}"; do
    IFS='|' read -r row make_it said <<<"$r"
    test_case "$row" unusable_state "$row" "$make_it" "$said"
done

# The action "Anzeigen" starts the program with the one argument /C; notify then ends, 0.
action_starts() {
    clear
    rm -f "$work/started"
    notify --file "$work/two.dat" --wait 30 >"$work/out" 2>"$work/err" &
    notify_pid=$!
    wait_displayed 1 || fail "action: notification not shown"
    dunstctl action 0
    for _ in $(seq 100); do
        kill -0 "$notify_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$notify_pid" 2>/dev/null && fail "action: notify still waiting"
    wait "$notify_pid"
    [ $? = 0 ] || fail "action: status not 0 ($(cat "$work/err"))"
    notify_pid=
    for _ in $(seq 50); do
        [ -s "$work/started" ] && break
        sleep 0.1
    done
    [ "$(cat "$work/started" 2>/dev/null)" = "1|/C|" ] || fail "action: program got \"$(cat "$work/started" 2>/dev/null)\""
}
test_case "the action Anzeigen starts the program with /C" action_starts

# Closing the notification ends the wait too, without starting anything; so does the time.
wait_ended_by() {
    local how=$1
    rm -f "$work/started"
    clear
    start=$SECONDS
    notify --file "$work/two.dat" --wait $([ $how = close ] && echo 30 || echo 1) >"$work/out" 2>"$work/err" &
    notify_pid=$!
    wait_displayed 1 || fail "$how: notification not shown"
    [ $how = close ] && dunstctl close-all
    wait "$notify_pid"
    [ $? = 0 ] || fail "$how: status not 0 ($(cat "$work/err"))"
    notify_pid=
    [ $((SECONDS - start)) -lt 15 ] || fail "$how: notify waited $((SECONDS - start)) s"
    [ -e "$work/started" ] && fail "closing or waiting out started the program"
}
test_case "closing the notification ends the wait, starting nothing" wait_ended_by close
test_case "the time waited out ends the wait, starting nothing" wait_ended_by time

# The program of the action is a path run with fixed arguments, never a shell command.
program_path() {
    GEDENKOR_SHOW_PROGRAM="show" run 2 notify --file "$work/two.dat" --wait 0
    grep -q "absoluter Pfad" "$work/err" || fail "relative program: $(cat "$work/err")"
    clear
    GEDENKOR_SHOW_PROGRAM="$work/show; touch $work/pwned" notify --file "$work/two.dat" --wait 30 >"$work/out" 2>"$work/err" &
    notify_pid=$!
    wait_displayed 1 || fail "shell words: notification not shown"
    dunstctl action 0
    wait "$notify_pid"
    [ $? = 1 ] || fail "shell words: expected status 1"
    notify_pid=
    grep -q "kann nicht gestartet werden" "$work/err" || fail "shell words: $(cat "$work/err")"
    [ -e "$work/pwned" ] && fail "the program path went through a shell"
}
test_case "the program of the action is a path run with fixed arguments" program_path

# Without the hook the action starts the gedenkor beside the programs, found through
# /proc/self/exe: here a copy of both executables in a folder with a stand-in gedenkor.
beside_program() {
    clear
    mkdir -p "$work/prog"
    cp "$cli" "$(dirname "$cli")/gedenkor-cli-helper" "$work/prog/"
    cp "$work/show" "$work/prog/gedenkor"
    rm -f "$work/started"
    rm -rf "$XDG_STATE_HOME"
    (unset GEDENKOR_SHOW_PROGRAM && exec "$work/prog/gedenkor-cli" notify --date 2024-03-13 --file "$work/two.dat" --wait 30) \
        >"$work/out" 2>"$work/err" &
    notify_pid=$!
    wait_displayed 1 || fail "beside the program: notification not shown"
    dunstctl action 0
    wait "$notify_pid"
    [ $? = 0 ] || fail "beside the program: status not 0 ($(cat "$work/err"))"
    notify_pid=
    for _ in $(seq 50); do
        [ -s "$work/started" ] && break
        sleep 0.1
    done
    [ "$(cat "$work/started" 2>/dev/null)" = "1|/C|" ] || fail "beside the program: gedenkor got \"$(cat "$work/started" 2>/dev/null)\""
}
test_case "without the hook the action starts the gedenkor beside the programs" beside_program

# Wrong arguments.
wrong_arguments() {
    run 2 notify --file "$work/two.dat" --wait -1
    run 2 notify --file "$work/two.dat" --wait 86401
    run 2 notify --file "$work/two.dat" --json
}
test_case "wrong arguments" wrong_arguments

kill "$dunst_pid"
wait "$dunst_pid" 2>/dev/null
dunst_pid=

# Servers other than dunst, made up here (python3-dbus): one without actions is sent no
# action and not waited for; one that refuses the call gives one line and status 1. One with
# actions answers each notification in turn by ANSWERS: an action key ("later" for "Später
# erinnern", which dunstctl cannot invoke, "default" for "Anzeigen"), after which it closes
# the notification as servers do, or "-" for no answer.
cat >"$work/server.py" <<'PY'
import sys, time
import dbus, dbus.service, dbus.mainloop.glib
from gi.repository import GLib
mode, log = sys.argv[1], sys.argv[2]
answers = sys.argv[3].split(",") if len(sys.argv) > 3 else []
dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
class Server(dbus.service.Object):
    count = 0
    @dbus.service.method("org.freedesktop.Notifications", out_signature="as")
    def GetCapabilities(self):
        return ["body", "actions"] if mode == "actions" else ["body"]
    @dbus.service.method("org.freedesktop.Notifications", in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app, replaces, icon, summary, body, actions, hints, timeout):
        self.count += 1
        with open(log, "a") as f:
            f.write("%.3f|%s|%s|%s|%s|%d\n" % (time.time(), app, summary, body.replace("\n", "\\n"), ",".join(actions),
                                              int(hints["urgency"])))
        if mode == "refuse":
            raise dbus.exceptions.DBusException("nein", name="org.example.Error.Refused")
        n = self.count
        answer = answers[n - 1] if n <= len(answers) else "-"
        if answer != "-":
            GLib.timeout_add(200, lambda: self.answer(n, answer))
        return dbus.UInt32(n)
    def answer(self, n, key):
        self.ActionInvoked(dbus.UInt32(n), key)
        self.NotificationClosed(dbus.UInt32(n), dbus.UInt32(2))
        return False
    @dbus.service.signal("org.freedesktop.Notifications", signature="us")
    def ActionInvoked(self, id, key):
        pass
    @dbus.service.signal("org.freedesktop.Notifications", signature="uu")
    def NotificationClosed(self, id, reason):
        pass
bus = dbus.SessionBus()
name = dbus.service.BusName("org.freedesktop.Notifications", bus)
Server(bus, "/org/freedesktop/Notifications")
GLib.MainLoop().run()
PY
# serve MODE [ANSWERS]: starts the server and waits until it has the name.
serve() {
    : >"$work/server.log"
    "$python" "$work/server.py" "$1" "$work/server.log" "${2:-}" &
    server_pid=$!
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
            string:org.freedesktop.Notifications 2>/dev/null | grep -q true && break
        sleep 0.1
    done
}
unserve() {
    kill "$server_pid"
    wait "$server_pid" 2>/dev/null
    server_pid=
}
other_server() {
    local mode=$1
    serve $mode
    start=$SECONDS
    if [ $mode = noactions ]; then
        run 0 notify --file "$work/two.dat" --wait 30
        [ $((SECONDS - start)) -lt 10 ] || fail "no actions: notify waited"
        [ "$(cut -d'|' -f2,3,5,6 "$work/server.log")" = "Gedenkor|Gedenkor: 2 Jubiläen||1" ] ||
            fail "no actions: $(cat "$work/server.log")"
    else
        run 1 notify --file "$work/two.dat" --wait 30
        [ "$(wc -l <"$work/err")" = 1 ] && grep -q "nicht angenommen" "$work/err" || fail "refused: $(cat "$work/err")"
    fi
    unserve
}
test_case "a server without actions is sent none and not waited for" other_server noactions
test_case "a server that refuses the call: one line, status 1" other_server refuse

# "Später erinnern" brings the same notification back after the delay (one second by the
# test seam instead of --snooze minutes); "Anzeigen" on the second starts the window. The
# hits counted once, when first shown.
later_then_show() {
    local GEDENKOR_SNOOZE_SECONDS=1
    export GEDENKOR_SNOOZE_SECONDS
    rm -f "$work/started"
    serve actions later,default
    rm -rf "$XDG_STATE_HOME"
    run 0 "$cli" notify --date 2024-03-13 --file "$work/two.dat" --wait 30
    unserve
    for _ in $(seq 50); do
        [ -s "$work/started" ] && break
        sleep 0.1
    done
    [ "$(cat "$work/started" 2>/dev/null)" = "1|/C|" ] || fail "later, then Anzeigen: program got \"$(cat "$work/started" 2>/dev/null)\""
    [ "$(wc -l <"$work/server.log")" = 2 ] && [ "$(cut -d'|' -f2- "$work/server.log" | sort -u | wc -l)" = 1 ] ||
        fail "later: not the same notification twice: $(cat "$work/server.log")"
    cut -d'|' -f5 "$work/server.log" | grep -qvx "default,Anzeigen,later,Später erinnern" && fail "later: actions $(cat "$work/server.log")"
    gap=$(cut -d'|' -f1 "$work/server.log" | tr '\n' ' ' | awk '{print $2 - $1}')
    awk -v g="$gap" 'BEGIN { exit !(g >= 1 && g < 8) }' || fail "later: the second notification came after $gap s"
    [ "$(grep -c '^2024-03-13 ' "$XDG_STATE_HOME/gedenkor/notify-shown")" = 2 ] ||
        fail "later: state $(cat "$XDG_STATE_HOME/gedenkor/notify-shown")"
}
test_case "Später erinnern brings it back; Anzeigen on the second starts the window" later_then_show

# After "Später erinnern" the wait counts from the repeated notification: with --wait 1
# and a delay of two seconds, the second one comes and is waited for a second.
wait_after_later() {
    local GEDENKOR_SNOOZE_SECONDS=2
    export GEDENKOR_SNOOZE_SECONDS
    serve actions later,-
    run 0 notify --file "$work/two.dat" --wait 1
    ended=$(date +%s.%N)
    unserve
    [ "$(wc -l <"$work/server.log")" = 2 ] || fail "--wait after later: $(cat "$work/server.log")"
    waited=$(awk -v e="$ended" -F'|' 'NR == 2 { print e - $1 }' "$work/server.log")
    awk -v w="$waited" 'BEGIN { exit !(w >= 0.9 && w < 8) }' || fail "--wait after later: ended $waited s after the second"
}
test_case "after Später erinnern the wait counts from the repeated notification" wait_after_later

# No "Später erinnern" with --snooze 0, nor where notify does not wait; a bad seam is refused.
no_later() {
    # With the seam set as well: --snooze 0 wins.
    local GEDENKOR_SNOOZE_SECONDS=2
    export GEDENKOR_SNOOZE_SECONDS
    serve actions
    run 0 notify --file "$work/two.dat" --wait 1 --snooze 0
    run 0 notify --file "$work/two.dat" --wait 0
    [ "$(cut -d'|' -f5 "$work/server.log" | tr '\n' ' ')" = "default,Anzeigen default,Anzeigen " ] ||
        fail "--snooze 0, --wait 0: $(cat "$work/server.log")"
    unserve
    GEDENKOR_SNOOZE_SECONDS=1m run 2 notify --file "$work/two.dat" --wait 1
    grep -q "GEDENKOR_SNOOZE_SECONDS" "$work/err" || fail "bad seam: $(cat "$work/err")"
    run 2 notify --file "$work/two.dat" --snooze 1441
}
test_case "no Später erinnern with --snooze 0 or --wait 0; a bad seam is refused" no_later

passed "notify (on the bus)"
