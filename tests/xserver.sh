#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Runs a command in an X server of its own: Xvfb picks a free display itself and names it
# (-displayfd), so two tests started at once never share one, and it keeps running when its
# last client disconnects (-noreset), so a client connecting at that moment is not refused.
# The server listens on its local socket only and goes when the command ends.
# Usage: xserver.sh COMMAND [ARGS...]; the command's exit status is the script's. The
# screen is 1024x768 unless XSERVER_SCREEN names another (WIDTHxHEIGHTxDEPTH).
set -u
dir=$(mktemp -d)
trap 'if [ -n "${server:-}" ]; then kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; fi; rm -rf "$dir"' EXIT
Xvfb -displayfd 9 -noreset -nolisten tcp -screen 0 "${XSERVER_SCREEN:-1024x768x24}" 9>"$dir/display" >"$dir/log" 2>&1 &
server=$!
for _ in $(seq 200); do
    [ -s "$dir/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
display=$(tr -dc 0-9 <"$dir/display")
if [ -z "$display" ]; then
    echo "xserver.sh: Xvfb did not start: $(cat "$dir/log")" >&2
    exit 1
fi
export DISPLAY=:$display
"$@"
