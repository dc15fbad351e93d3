#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# The daily timer syncs before it reminds and waits for the sync at most its deadline: the
# units as the install writes them for these programs, checked by systemd-analyze, and the
# road they give (their command lines in the units' order) run against a server that hangs (an account written by hand, its
# password from ~/.netrc as on a machine without keyring): the sync gives up at its
# deadline, the reminder comes right after it in a real dunst, and on the third day of
# failure it names the account, once.
# Run in an X server of its own (tests/xserver.sh), for dunst.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/keyringlib.sh"
reexec_on_private_bus "$@"
cli=$1
python=$2
cmake=$3
source_dir=$4
. "$here/../e2e/testlib.sh"
here=$here/../dav
. "$here/davlib.sh"
here=$source_dir/tests/accounts
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
faketime_lib=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
for tool in systemd-analyze dunst dunstctl; do
    command -v "$tool" >/dev/null || fatal "$tool missing (scripts/setup.sh installs it)"
done

# --- the units for these programs, as systemd reads them ------------------------------------
bin=$(dirname "$cli")
"$cmake" -DTEMPLATE_DIR="$source_dir/resources/desktop" -DOUTPUT_DIR="$work/gen" -DAPP_ID=local.gedenkor.gedenkor \
    -DDESKTOP_ID=gedenkor -DICON_NAME=gedenkor -DPROGRAM="$bin/gedenkor" -DUNIT_TEMPLATE_DIR="$source_dir/resources/systemd" \
    -P "$source_dir/cmake/GedenkorDesktopFiles.cmake" >"$work/gen.log" 2>&1 || fatal "unit generator: $(cat "$work/gen.log")"
units=$work/gen/systemd
sync_unit=$units/gedenkor-sync.service
notify_unit=$units/gedenkor-notify.service
mkdir -p "$work/man/man1"
cp "$source_dir/docs/man/gedenkor-cli.1.in" "$work/man/man1/gedenkor-cli.1"
(cd / && MANPATH=$work/man systemd-analyze verify --user "$sync_unit" "$notify_unit" "$units/gedenkor-notify.timer") \
    >"$work/verify" 2>&1 && [ ! -s "$work/verify" ] || fail "systemd-analyze verify: $(cat "$work/verify")"
grep -qx 'Type=oneshot' "$sync_unit" || fail "the sync is not a oneshot: the reminder would not wait for it"
grep -qx 'Wants=gedenkor-sync.service' "$notify_unit" && grep -qx 'After=gedenkor-sync.service' "$notify_unit" ||
    fail "the reminder is not ordered after the sync"
grep -q '^Requires=\|^BindsTo=' "$notify_unit" && fail "a failed sync must not stop the reminder"
limit=$(sed -n 's/^TimeoutStartSec=//p' "$sync_unit")
deadline=$(sed -n 's/^ExecStart=.* sync --deadline \([0-9]*\)$/\1/p' "$sync_unit")
[ "$limit" = 120 ] && [ -n "$deadline" ] && [ "$deadline" -lt "$limit" ] ||
    fail "the sync's own deadline ($deadline) must end before systemd's limit ($limit)"
# Only the sync gets the network.
grep -qx 'RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6' "$sync_unit" || fail "the sync's address families"
grep -qx 'RestrictAddressFamilies=AF_UNIX' "$notify_unit" || fail "the reminder must have no network"
for unit in "$sync_unit" "$notify_unit"; do
    systemd-analyze security --user --offline=true "$unit" >"$work/security" 2>&1 ||
        fail "systemd-analyze security $(basename "$unit"): $(tail -3 "$work/security")"
done
grep -q 'Overall exposure level for gedenkor-notify.service' "$work/security" || fail "security: $(tail -2 "$work/security")"

# Under a real user manager (systemd --user as nobody) the same order is run by
# tests/e2e/notify_unit_test.sh (e2e_notify_unit): the reminder after a sync whose server
# hangs. Here the units' command lines run one after the other, on faked days.

# --- the road of one day: sync (deadline shortened), then the reminder -----------------------
start_helper serve silent
printf 'machine 127.0.0.1\n  login %s\n  password "%s"\n' "$user" "$password" >"$HOME/.netrc"
chmod 600 "$HOME/.netrc"
mkdir -m 700 -p "$XDG_CONFIG_HOME/gedenkor"
cat >"$XDG_CONFIG_HOME/gedenkor/accounts" <<CONF
# written by hand, as gedenkor-cli(1) describes it
[haenger]
server = http://127.0.0.1:$helper_port/
user = $user
password = netrc
addressbook = http://127.0.0.1:$helper_port/u/book/
calendar = http://127.0.0.1:$helper_port/u/cal/
CONF
chmod 600 "$XDG_CONFIG_HOME/gedenkor/accounts"
data_dir=$work/lists
mkdir "$data_dir"
printf 'Beispiel;Anna;Geburtstag;14;03;1960;3;1\r\n' >"$data_dir/GEDENKOR.DAT"
short=3
eval "sync_cmd=($(sed -n 's/^ExecStart=//p' "$sync_unit" | sed "s/--deadline $deadline\$/--deadline $short/") --file \"\$data_dir/GEDENKOR.DAT\")"
eval "notify_cmd=($(sed -n 's/^ExecStart=//p' "$notify_unit") --file \"\$data_dir/GEDENKOR.DAT\" --wait 30)"

printf '[urgency_normal]\n    timeout = 0\n' >"$work/dunstrc"
dunst -config "$work/dunstrc" >"$work/dunst.log" 2>&1 &
servers+=($!)
for _ in $(seq 100); do
    dunstctl is-paused >/dev/null 2>&1 && break
    sleep 0.1
done
dunstctl is-paused >/dev/null 2>&1 || fatal "dunst did not start: $(cat "$work/dunst.log")"

# day DATE: the sync's command line, then the reminder's, as the order of the units has it;
# sets took (ms from the start of the sync to the notification) and writes the body to $work/body.
day() {
    local begin
    begin=$(now_ms)
    LD_PRELOAD=$faketime_lib FAKETIME="@$1 09:00:00" FAKETIME_DONT_FAKE_MONOTONIC=1 "${sync_cmd[@]}" \
        >"$work/sync.out" 2>"$work/sync.err"
    sync_status=$?
    LD_PRELOAD=$faketime_lib FAKETIME="@$1 09:00:10" FAKETIME_DONT_FAKE_MONOTONIC=1 "${notify_cmd[@]}" \
        >"$work/notify.out" 2>&1 &
    local notify=$!
    for _ in $(seq 200); do
        [ "$(dunstctl count displayed)" = 1 ] && break
        sleep 0.05
    done
    took=$(($(now_ms) - begin))
    [ "$(dunstctl count displayed)" = 1 ] || fail "$1: no notification ($(cat "$work/notify.out"))"
    dunstctl close-all
    for _ in $(seq 100); do
        [ "$(dunstctl count displayed)" = 0 ] && break
        sleep 0.05
    done
    dunstctl history | "$python" -c 'import json, sys; h = json.load(sys.stdin)["data"][0]; print(h[0]["body"]["data"] if h else "")' >"$work/body"
    wait "$notify" || fail "$1: the reminder ended with $? ($(cat "$work/notify.out"))"
}

day 2024-03-12
[ "$sync_status" = 1 ] || fail "a hanging server: sync ended with $sync_status"
grep -q "Konto \"haenger\": Die Zeitgrenze des Laufs ($short s" "$work/sync.err" || fail "hanging server: $(cat "$work/sync.err")"
[ "$took" -lt $(((short + 3) * 1000)) ] || fail "the reminder came $took ms after the sync started (deadline ${short} s)"
grep -q 'Anna Beispiel' "$work/body" || fail "the reminder does not show the birthday: $(cat "$work/body")"
grep -q 'Abgleich' "$work/body" && fail "one failed day is not told: $(cat "$work/body")"
"$cli" accounts >"$work/out" 2>&1
grep -q '^  Letzter Abgleich: 2024-03-12 09:00, fehlgeschlagen: Die Zeitgrenze des Laufs' "$work/out" || fail "accounts: $(cat "$work/out")"
day 2024-03-13
day 2024-03-14
grep -q 'Der Abgleich des Kontos "haenger" scheitert seit 3 Tagen' "$work/body" ||
    fail "the third day does not name the account: $(cat "$work/body")"
grep -q 'Anna Beispiel' "$work/body" || fail "third day: the birthday is missing: $(cat "$work/body")"
"$cli" accounts >"$work/out" 2>&1
grep -q 'fehlgeschlagen (an 3 Tagen in Folge)' "$work/out" || fail "accounts after three days: $(cat "$work/out")"
# Told once: the next failed day names it no more.
day 2024-03-15
grep -q 'Abgleich' "$work/body" && fail "the failures were told twice: $(cat "$work/body")"
# --- nothing due, and the third failed day: a notification of its own for the sync ------------
rm -f "$XDG_STATE_HOME/gedenkor/sync-state"
for d in 2024-06-01 2024-06-02; do
    LD_PRELOAD=$faketime_lib FAKETIME="@$d 09:00:00" FAKETIME_DONT_FAKE_MONOTONIC=1 "${sync_cmd[@]}" >/dev/null 2>&1
    LD_PRELOAD=$faketime_lib FAKETIME="@$d 09:00:10" FAKETIME_DONT_FAKE_MONOTONIC=1 "${notify_cmd[@]}" \
        >"$work/notify.out" 2>&1 || fail "$d: nothing due, the reminder ended with $?"
done
[ "$(dunstctl count displayed)" = 0 ] || fail "a notification on a day with nothing due and two failed days"
day 2024-06-03
"$python" -c 'import json, sys; h = json.load(sys.stdin)["data"][0]; print(h[0]["summary"]["data"] if h else "")' \
    < <(dunstctl history) >"$work/summary"
grep -qx 'Gedenkor: Abgleich gescheitert' "$work/summary" || fail "nothing due: summary $(cat "$work/summary")"
grep -qx 'Der Abgleich des Kontos "haenger" scheitert seit 3 Tagen (gedenkor-cli accounts).' "$work/body" ||
    fail "nothing due: body $(cat "$work/body")"

# --- one deadline for the whole run: two accounts on the hanging server share it ----------------
sed -n '/^\[haenger\]/,$p' "$XDG_CONFIG_HOME/gedenkor/accounts" | sed 's/^\[haenger\]/[zweiter]/' >"$work/second"
cat "$work/second" >>"$XDG_CONFIG_HOME/gedenkor/accounts"
begin=$(now_ms)
run 1 "$cli" sync --deadline 2 --file "$data_dir/GEDENKOR.DAT"
took=$(($(now_ms) - begin))
[ "$took" -lt 4500 ] || fail "two accounts took $took ms with a deadline of 2 s for the whole run"
grep -q 'Konto "haenger": ' "$work/err" && grep -q 'Konto "zweiter": Die Zeitgrenze des Laufs' "$work/err" ||
    fail "both accounts should fail at the one deadline: $(cat "$work/err")"
passed timer
