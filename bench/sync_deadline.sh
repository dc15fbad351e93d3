#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# How long the daily reminder waits for a sync whose server hangs: gedenkor-cli sync with
# the deadline of gedenkor-sync.service (110 s unless given) against a server on 127.0.0.1
# that takes connections and never answers, an account with an address book and a calendar
# there. Prints a Markdown table: the deadline, the wall time of the sync, its status.
# Usage: bench/sync_deadline.sh [BUILD_DIR] [DEADLINE_SECONDS]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
deadline=${2:-110}
cli=$build/cli/gedenkor-cli
python=/usr/bin/python3
here=$root/tests/dav
. "$root/tests/e2e/testlib.sh"
. "$here/davlib.sh"
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent

start_helper serve silent
cp "$netrc" "$HOME/.netrc"
mkdir -m 700 -p "$XDG_CONFIG_HOME/gedenkor"
printf '[haenger]\nserver = http://127.0.0.1:%s/\nuser = %s\npassword = netrc\naddressbook = http://127.0.0.1:%s/u/book/\ncalendar = http://127.0.0.1:%s/u/cal/\n' \
    "$helper_port" "$user" "$helper_port" "$helper_port" >"$XDG_CONFIG_HOME/gedenkor/accounts"
chmod 600 "$XDG_CONFIG_HOME/gedenkor/accounts"
printf 'Beispiel;Anna;Geburtstag;14;03;1960;3;1\r\n' >"$work/GEDENKOR.DAT"

/usr/bin/time -o "$work/time" -f "%e" "$cli" sync --deadline "$deadline" --file "$work/GEDENKOR.DAT" >"$work/out" 2>"$work/err"
status=$?
echo "| deadline (s) | sync's wall time (s) | status | message |"
echo "|---|---|---|---|"
echo "| $deadline | $(tail -1 "$work/time") | $status | $(head -c 120 "$work/err") |"
