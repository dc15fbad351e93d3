# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# What the server tests share, sourced after tests/e2e/testlib.sh: a Radicale of their own on
# 127.0.0.1 with its storage and htpasswd file in the private folder, the helper servers of
# davtool.py, a netrc, and a HOME inside the private folder. Every server is stopped at the end.
# Needs $python (the system Python, which has python3-caldav) and $here.
davtool=$here/davtool.py
servers=()
trap 'for s in "${servers[@]}"; do kill "$s" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -m 700 "$HOME"
# Nothing of the machine's proxy settings: every request goes straight to 127.0.0.1.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
export no_proxy='*'
user=gedenkor
password="geheim-$$"
netrc=$work/netrc
printf 'machine 127.0.0.1\n  login %s\n  password "%s"\n' "$user" "$password" >"$netrc"
chmod 600 "$netrc"

free_port() { "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# start_radicale: sets base (http://127.0.0.1:PORT), radicale_port, radicale_pid. A port taken
# between choosing and binding it is tried again with another.
start_radicale() {
    local dir=$work/radicale
    mkdir -p "$dir"
    printf '%s:%s\n' "$user" "$password" >"$dir/users"
    for _ in 1 2 3; do
        radicale_port=$(free_port)
        cat >"$dir/config" <<CONF
[server]
hosts = 127.0.0.1:$radicale_port
[auth]
type = htpasswd
htpasswd_filename = $dir/users
htpasswd_encryption = plain
delay = 0
[rights]
type = owner_only
[storage]
filesystem_folder = $dir/storage
[web]
type = none
[logging]
level = info
mask_passwords = True
CONF
        radicale --config "$dir/config" >>"$dir/log" 2>&1 &
        radicale_pid=$!
        servers+=("$radicale_pid")
        for _ in $(seq 100); do
            if grep -q "Radicale server ready" "$dir/log"; then
                base=http://127.0.0.1:$radicale_port
                return 0
            fi
            kill -0 "$radicale_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$radicale_pid" 2>/dev/null
    done
    fatal "Radicale did not start: $(tail -5 "$dir/log")"
}
stop_radicale() {
    kill "$radicale_pid" 2>/dev/null
    wait "$radicale_pid" 2>/dev/null
}

# requests METHOD: how many requests of that method Radicale has logged so far.
requests() { grep -c "\] $1 request for" "$work/radicale/log"; }

# start_helper ARGS...: davtool.py ARGS with a port file; sets helper_port and helper_pid.
start_helper() {
    local portfile=$work/port.$RANDOM
    "$python" "$davtool" "$1" "${@:2:1}" "$portfile" "${@:3}" >>"$work/helpers.log" 2>&1 &
    helper_pid=$!
    servers+=("$helper_pid")
    for _ in $(seq 100); do
        [ -s "$portfile" ] && { helper_port=$(cat "$portfile"); return 0; }
        sleep 0.05
    done
    fatal "davtool.py $* did not start: $(tail -5 "$work/helpers.log")"
}
stop_helper() {
    kill "$helper_pid" 2>/dev/null
    wait "$helper_pid" 2>/dev/null
}

# dav ARGS...: the independent client of davtool.py against our Radicale.
dav() { "$python" "$davtool" client "$base" "$user" "$password" "$@"; }

# one_line WHAT: stderr of the last run is exactly one line, the program's message.
one_line() {
    [ "$(wc -l <"$work/err")" = 1 ] && grep -q "^gedenkor-cli: " "$work/err" ||
        fail "$1: stderr should be one message line: $(cat "$work/err")"
}
