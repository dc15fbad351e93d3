# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# A real Secret Service for the account tests, sourced after testlib.sh and davlib.sh: the
# script runs itself again on a private dbus-run-session bus without service folders (so
# nothing is started on demand), and start_keyring starts gnome-keyring-daemon there with a
# password of the test's own on stdin, HOME and XDG_DATA_HOME in the private folder.
# reexec_on_private_bus "$@" at the top of a script, before testlib.sh.
. "$(dirname "${BASH_SOURCE[0]}")/../e2e/busconfig.sh"
reexec_on_private_bus() {
    [ -n "${GEDENKOR_TEST_PRIVATE_BUS:-}" ] && return 0
    local dir
    dir=$(mktemp -d)
    private_bus_config "$dir/bus.conf"
    GEDENKOR_TEST_PRIVATE_BUS=$dir dbus-run-session --config-file="$dir/bus.conf" -- bash "$0" "$@" 2> >(grep -v 'fd limit' >&2)
    local status=$?
    rm -rf "$dir"
    exit $status
}

bus_has() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}

# start_keyring: sets keyring_pid, or returns 1 (the caller skips) when the daemon does not start.
keyring_password="schluessel-$$"
start_keyring() {
    export XDG_DATA_HOME=$HOME/.local/share
    mkdir -p "$XDG_DATA_HOME"
    printf '%s' "$keyring_password" |
        gnome-keyring-daemon --foreground --unlock --components=secrets >"$work/keyring.log" 2>&1 &
    keyring_pid=$!
    servers+=("$keyring_pid")
    # The programs wait the users' 5 s for the keyring's answer; a new keyring's first answers
    # on a machine busy with the rest of the test run (the package and the sanitizer build
    # beside it) took longer, and account-add then found no keyring. The tests give it 30 s
    # (the case of a keyring that never answers sets its own), and the first answer is
    # waited for here, before any case runs.
    export GEDENKOR_KEYRING_SECONDS=30
    for _ in $(seq 100); do
        if bus_has org.freedesktop.secrets; then
            timeout 60 secret-tool lookup gedenkor-test-warm-up yes >/dev/null 2>&1
            return 0
        fi
        kill -0 "$keyring_pid" 2>/dev/null || break
        sleep 0.1
    done
    return 1
}

# lock_keyring: locks the login collection (secret-tool lock of Debian 12's libsecret-tools
# crashes on it, so the service is asked itself).
lock_keyring() {
    gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
        --method org.freedesktop.Secret.Service.Lock "['/org/freedesktop/secrets/collection/login']" >/dev/null
}
