#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# An account from the bare address of a real Radicale with two address books: account-add
# finds both and makes the calendar "Jubiläen", the password goes into a real
# gnome-keyring (secret-tool finds it), sync brings the birthdays into the list and the list
# into the calendar, accounts says how it went; a locked keyring is a failed sync, never a
# prompt; account-remove takes the password away again.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/keyringlib.sh"
reexec_on_private_bus "$@"
cli=$1
python=$2
cards=$here/../data/carddav
. "$here/../e2e/testlib.sh"
here=$here/../dav
. "$here/davlib.sh"
here=$(cd "$(dirname "$0")" && pwd)
export XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state GEDENKOR_LOCK_WAIT_SECONDS=2
# No question of account-add's may reach the terminal ctest was started from.
exec </dev/null

start_keyring || { echo "SKIP: gnome-keyring-daemon did not start on the private bus: $(tail -3 "$work/keyring.log")"; exit 77; }
start_radicale
dav mkaddressbook familie || fatal "the client could not create an address book"
dav mkaddressbook arbeit || fatal "the client could not create the second address book"
dav mkcalendar privat || fatal "the client could not create a calendar"
dav put familie/a.vcf "$cards/a-erika-3.0.vcf" || fatal "upload a"
dav put familie/b.vcf "$cards/b-anna-anniversary-4.0.vcf" || fatal "upload b"
dav put arbeit/d.vcf "$cards/d-otto-yearless-4.0.vcf" || fatal "upload d"
data=$work/GEDENKOR.DAT
: >"$data"

# --- account-add from the bare address ----------------------------------------------------
# A display name with line breaks and a carriage return stays on its line: the server writes
# no line of its own into what account-add shows.
"$python" - "$base/$user/familie/" "$user" "$password" <<'PY' || fatal "could not rename the address book"
import sys, requests
body = ('<?xml version="1.0"?><D:propertyupdate xmlns:D="DAV:"><D:set><D:prop><D:displayname>'
        'Familie&#10;  Adressbuch: gef&#228;lscht&#13;X</D:displayname></D:prop></D:set></D:propertyupdate>')
r = requests.request("PROPPATCH", sys.argv[1], data=body.encode(), auth=(sys.argv[2], sys.argv[3]),
                     headers={"Content-Type": "application/xml"})
sys.exit(r.status_code != 207)
PY
printf '%s\n' "$password" | "$cli" account-add "$base" --user "$user" --password-stdin --dry-run >"$work/out" 2>"$work/err" ||
    fail "dry run: $(cat "$work/err")"
grep -qx 'Probelauf: Konto "gedenkor@127.0.0.1" würde angelegt.' "$work/out" || fail "dry run says: $(cat "$work/out")"
grep -q 'Jubiläen (würde in ' "$work/out" || fail "dry run should offer the own calendar: $(cat "$work/out")"
[ -e "$XDG_CONFIG_HOME/gedenkor/accounts" ] && fail "a dry run wrote the account file"
grep -q "^  Adressbuch: Familie   Adressbuch: gefälscht X ($base/$user/familie/)\$" "$work/out" ||
    fail "the display name with line breaks: $(cat -A "$work/out")"
grep -q $'\r' "$work/out" && fail "a carriage return of the server reached the output"

printf '%s\n' "$password" | "$cli" account-add "$base" --user "$user" --name radi --password-stdin >"$work/out" 2>"$work/err" ||
    fail "account-add: $(cat "$work/err")"
grep -qx 'Konto "radi" angelegt.' "$work/out" || fail "account-add says: $(cat "$work/out")"
grep -q "^  Adressbuch: .*$base/$user/familie/" "$work/out" || fail "address book familie not chosen: $(cat "$work/out")"
grep -q "^  Adressbuch: .*$base/$user/arbeit/" "$work/out" || fail "address book arbeit not chosen: $(cat "$work/out")"
grep -q "^  unberührt: Kalender .*privat" "$work/out" || fail "the user's own calendar should be left alone: $(cat "$work/out")"
grep -q '^  Passwort: im Schlüsselbund' "$work/out" || fail "password place: $(cat "$work/out")"
file=$XDG_CONFIG_HOME/gedenkor/accounts
[ "$(stat -c %a "$file")" = 600 ] || fail "account file mode $(stat -c %a "$file")"
[ "$(stat -c %a "$XDG_CONFIG_HOME/gedenkor")" = 700 ] || fail "account folder mode"
grep -q "$password" "$file" && fail "the password is in the account file"
[ "$(grep -c '^addressbook = ' "$file")" = 2 ] || fail "account file: $(cat "$file")"
grep -q "^calendar = $base/$user/gedenkor-jubilaeen/\$" "$file" || fail "calendar in the file: $(cat "$file")"
[ "$(secret-tool lookup application gedenkor account radi)" = "$password" ] || fail "secret-tool does not find the password"
[ "$(secret-tool lookup application gedenkor user "$user" server "$base")" = "$password" ] ||
    fail "secret-tool does not find it by user and server"
"$python" "$here/../dav/davtool.py" client "$base" "$user" "$password" events gedenkor-jubilaeen "$work/cal.ics" ||
    fail "the calendar Jubiläen was not made"

run 1 "$cli" account-add "$base" --user "$user" --name radi --password-stdin </dev/null
grep -q 'Das Konto "radi" gibt es schon' "$work/err" || fail "second add: $(cat "$work/err")"
# Three account-adds at once: each account is in the file afterwards (one read the file
# while another was still asking the server, and wrote over what that one added).
for n in 1 2 3; do
    printf '%s\n' "$password" | "$cli" account-add "$base" --user "$user" --name "zugleich$n" --password-stdin \
        --addressbooks familie --no-calendar >"$work/add$n.out" 2>"$work/add$n.err" &
    adds[n]=$!
done
for n in 1 2 3; do wait "${adds[n]}" || fail "account-add zugleich$n: $(cat "$work/add$n.err")"; done
for n in 1 2 3; do
    grep -qx "\[zugleich$n\]" "$file" || fail "zugleich$n was lost from the account file: $(grep '^\[' "$file")"
done
for n in 1 2 3; do "$cli" account-remove "zugleich$n" >/dev/null 2>&1 || fail "account-remove zugleich$n"; done
[ "$(grep -c '^\[' "$file")" = 1 ] || fail "after the removals: $(grep '^\[' "$file")"

# --- sync both ways ---------------------------------------------------------------------
# First a dry run: it tells what the real run below does, the calendar with the birthdays
# the address books would bring, and changes nothing (no list, no state, nothing left in TMPDIR).
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
run 0 "$cli" sync --file "$data" --dry-run
grep -q '^radi: Probelauf: Adressbücher 4 würden hinzugefügt, 0 würden geändert, 0 schon vorhanden; Kalender 4 neu, 0 geändert, 0 gelöscht, 0 unverändert\.$' "$work/out" ||
    fail "first dry-run sync: $(cat "$work/out") $(cat "$work/err")"
[ -s "$data" ] && fail "a dry-run sync wrote the list: $(cat "$data")"
grep -qs '^\[radi\]' "$XDG_STATE_HOME/gedenkor/sync-state" && fail "a dry-run sync recorded a run"
[ -z "$(ls -A "$TMPDIR")" ] || fail "the dry run left $(ls -A "$TMPDIR")"
run 0 "$cli" sync --file "$data"
grep -q '^radi: Adressbücher 4 hinzugefügt, 0 geändert, 0 schon vorhanden; Kalender 4 neu, 0 geändert, 0 gelöscht, 0 unverändert\.$' "$work/out" ||
    fail "sync says: $(cat "$work/out") $(cat "$work/err")"
grep -q '^Muster;Erika;Geburtstag;' "$data" && grep -q '^Beispiel;Otto;Geburtstag;05;03;;' "$data" ||
    fail "the birthdays of both books are not in the list: $(cat "$data")"
"$python" "$here/../dav/davtool.py" client "$base" "$user" "$password" events gedenkor-jubilaeen "$work/cal.ics" ||
    fail "reading the calendar"
[ "$(grep -c '^BEGIN:VEVENT' "$work/cal.ics")" = 4 ] || fail "calendar: $(grep SUMMARY "$work/cal.ics")"
"$python" "$here/../dav/davtool.py" client "$base" "$user" "$password" events privat "$work/privat.ics" ||
    fail "reading the user's calendar"
grep -q '^BEGIN:VEVENT' "$work/privat.ics" && fail "sync wrote into the user's own calendar"
run 0 "$cli" accounts
grep -q '^radi$' "$work/out" && grep -q '^  Letzter Abgleich: .*, erfolgreich$' "$work/out" ||
    fail "accounts: $(cat "$work/out")"
# An entry added by hand reaches the calendar on the next sync, nothing else changes.
printf 'Neu;Nina;Geburtstag;01;02;1990;3;1\r\n' >>"$data"
run 0 "$cli" sync --file "$data"
grep -q 'Adressbücher 0 hinzugefügt, 0 geändert, 4 schon vorhanden; Kalender 1 neu, 0 geändert, 0 gelöscht, 4 unverändert' "$work/out" ||
    fail "second sync: $(cat "$work/out")"
run 0 "$cli" sync --file "$data" --dry-run
grep -q '^radi: Probelauf: ' "$work/out" || fail "dry-run sync: $(cat "$work/out")"

# A sync whose state cannot be kept (a link planted there) says so and ends with 1: accounts
# and the daily notification would not know how it went. The link is left as it is.
state=$XDG_STATE_HOME/gedenkor/sync-state
mv "$state" "$work/sync-state.real" && ln -s "$work/sync-state.real" "$state"
run 1 "$cli" sync --file "$data"
grep -q 'Der Stand des Abgleichs ist nicht gespeichert: .*sync-state" ist ein symbolischer Verweis' "$work/err" ||
    fail "sync state behind a link: $(cat "$work/err")"
[ -L "$state" ] || fail "the link in place of the sync state was replaced"
rm "$state" && mv "$work/sync-state.real" "$state"

# --- two at once: the second says so at once ------------------------------------------------
exec 9>"$XDG_STATE_HOME/gedenkor/sync.lock"
flock -n 9 || fail "the test could not take the sync lock"
run 1 "$cli" sync --file "$data"
grep -q 'Ein Abgleich läuft bereits' "$work/err" || fail "busy: $(cat "$work/err")"
exec 9>&-
# A link planted in place of the lock is named as such, and nothing is made where it points.
mv "$XDG_STATE_HOME/gedenkor/sync.lock" "$work/sync.lock.real"
ln -s "$work/elsewhere" "$XDG_STATE_HOME/gedenkor/sync.lock"
run 1 "$cli" sync --file "$data"
grep -q "sync.lock\" ist ein symbolischer Verweis; das Programm folgt dort keinem Verweis" "$work/err" ||
    fail "a link as the lock: $(cat "$work/err")"
[ -e "$work/elsewhere" ] && fail "sync made the file a planted lock link points to"
rm "$XDG_STATE_HOME/gedenkor/sync.lock" && mv "$work/sync.lock.real" "$XDG_STATE_HOME/gedenkor/sync.lock"

# --- a wrong password on the server: the account's name, the stored one kept ----------------
printf '%s:%s\n' "$user" "anders" >"$work/radicale/users"
run 1 "$cli" sync --file "$data"
grep -q 'Konto "radi": Die Anmeldung bei "127.0.0.1" wurde abgelehnt (401): das Passwort des Kontos "radi"' "$work/err" ||
    fail "401: $(cat "$work/err")"
[ "$(secret-tool lookup application gedenkor account radi)" = "$password" ] || fail "the stored password was lost"
printf 'falsch\n' | "$cli" account-password radi --password-stdin >"$work/out" 2>"$work/err" && fail "a wrong new password was taken"
[ "$(secret-tool lookup application gedenkor account radi)" = "$password" ] || fail "a refused password replaced the stored one"
printf 'anders\n' | "$cli" account-password radi --password-stdin >"$work/out" 2>"$work/err" ||
    fail "account-password: $(cat "$work/err")"
[ "$(secret-tool lookup application gedenkor account radi)" = anders ] || fail "the new password is not stored"
run 0 "$cli" sync --file "$data"
# Ctrl-C at the prompt for the new password: the terminal echoes again, the stored one stays.
"$python" "$here/ptyprompt.py" "Neues Passwort" '\x03' "$cli" account-password radi >"$work/pty" 2>&1 ||
    fail "account-password at a terminal: $(cat "$work/pty")"
grep -qx 'echo-at-prompt=0 echo-after=1 signal=2' "$work/pty" || fail "Ctrl-C at the password prompt: $(cat "$work/pty")"
[ "$(secret-tool lookup application gedenkor account radi)" = anders ] || fail "Ctrl-C changed the stored password"

# --- a locked keyring: a failed sync, at once, no prompt -------------------------------------
lock_keyring || fatal "could not lock the test's keyring"
start=$(now_ms)
run 1 timeout 20 "$cli" sync --file "$data"
[ $(($(now_ms) - start)) -lt 10000 ] || fail "the locked keyring took $(($(now_ms) - start)) ms"
grep -q 'Konto "radi": Schlüsselbund gesperrt' "$work/err" || fail "locked: $(cat "$work/err")"
run 0 "$cli" accounts
grep -q '^  Letzter Abgleich: .*, fehlgeschlagen: Schlüsselbund gesperrt' "$work/out" || fail "accounts after lock: $(cat "$work/out")"

# --- account-remove --------------------------------------------------------------------------
# With the keyring locked, the password stays there, and remove says so.
"$cli" account-remove radi --help >/dev/null || fail "account-remove --help"
cp "$file" "$work/accounts.radi"
run 0 "$cli" account-remove radi
grep -q 'Das Passwort bleibt im Schlüsselbund' "$work/err" || fail "remove, locked keyring: $(cat "$work/err")"
# The keyring started again with its password is unlocked: now the password goes too.
cp "$work/accounts.radi" "$file"
kill "$keyring_pid" && wait "$keyring_pid" 2>/dev/null
for _ in $(seq 100); do bus_has org.freedesktop.secrets || break; sleep 0.05; done
start_keyring || fatal "the keyring did not start again"
[ "$(secret-tool lookup application gedenkor account radi)" = anders ] || fail "the password did not outlive the restart"
run 0 "$cli" account-remove radi
grep -q '^Konto "radi" entfernt' "$work/out" || fail "remove: $(cat "$work/out")"
grep -q '^\[radi\]' "$file" && fail "the account is still in the file"
secret-tool search application gedenkor account radi >"$work/search" 2>&1
grep -q . "$work/search" && fail "the password is still in the keyring: $(cat "$work/search")"
run 1 "$cli" account-remove radi
grep -q 'Ein Konto "radi" gibt es nicht' "$work/err" || fail "second remove: $(cat "$work/err")"
run 0 "$cli" sync --file "$data"
grep -q 'Kein Konto eingerichtet' "$work/out" || fail "sync without accounts: $(cat "$work/out")"
# --- no Secret Service at all: the password from ~/.netrc, said so, and sync on that road --------
printf '%s:%s\n' "$user" "$password" >"$work/radicale/users"
cp "$netrc" "$HOME/.netrc"
DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent run 0 "$cli" account-add "$base" --user "$user" --name ohne --addressbooks familie --calendar privat
grep -qx 'Kein Schlüsselbund (Secret Service) erreichbar. Das Passwort kommt aus ~/.netrc.' "$work/out" || fail "netrc road: $(cat "$work/out")"
grep -q '^password = netrc$' "$file" || fail "netrc account: $(cat "$file")"
DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent run 0 "$cli" sync --file "$data"
grep -q '^ohne: Adressbuch 0 hinzugefügt, 0 geändert, 3 schon vorhanden; Kalender 5 neu, ' "$work/out" ||
    fail "sync on the netrc road: $(cat "$work/out") $(cat "$work/err")"
DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent run 0 "$cli" accounts
grep -q '^  Passwort: aus ~/.netrc (kein Schlüsselbund)$' "$work/out" || fail "accounts, netrc: $(cat "$work/out")"

# --- an account file edited by hand into nonsense: the line named, the file never replaced ------
printf '[ohne]\nserver = %s/\nuser = %s\nadressbuch = %s/%s/familie/\n' "$base" "$user" "$base" "$user" >"$file"
cp "$file" "$work/nonsense"
for verb in accounts sync "account-remove ohne"; do
    "$cli" $verb >"$work/out" 2>"$work/err"
    [ $? = 1 ] || fail "$verb on a broken account file did not fail"
    grep -q "Die Kontendatei \"$file\" ist fehlerhaft, Zeile 4: unbekannter Schlüssel \"adressbuch\"" "$work/err" ||
        fail "$verb on a broken file: $(cat "$work/err")"
done
printf '%s\n' "$password" | "$cli" account-add "$base" --user "$user" --name neu --password-stdin >"$work/out" 2>"$work/err" &&
    fail "account-add wrote over a broken account file"
grep -q 'Zeile 4' "$work/err" || fail "account-add on a broken file: $(cat "$work/err")"
cmp -s "$file" "$work/nonsense" || fail "the broken account file was changed"

# --- a Secret Service that never answers: the sync gives up after its few seconds -----------
kill "$keyring_pid" && wait "$keyring_pid" 2>/dev/null
for _ in $(seq 100); do bus_has org.freedesktop.secrets || break; sleep 0.05; done
"$python" "$here/silent_secrets.py" "$work/silent.ready" >"$work/silent.log" 2>&1 &
servers+=($!)
for _ in $(seq 100); do [ -e "$work/silent.ready" ] && break; sleep 0.05; done
[ -e "$work/silent.ready" ] || fatal "the silent Secret Service did not start: $(cat "$work/silent.log")"
printf '[still]\nserver = %s/\nuser = %s\naddressbook = %s/%s/familie/\n' "$base" "$user" "$base" "$user" >"$file"
start=$(now_ms)
GEDENKOR_KEYRING_SECONDS=2 run 1 timeout 30 "$cli" sync --file "$data"
took=$(($(now_ms) - start))
[ "$took" -lt 8000 ] || fail "a keyring that does not answer held the sync for $took ms"
grep -q 'Konto "still": Der Schlüsselbund (Secret Service) antwortet nicht' "$work/err" || fail "silent keyring: $(cat "$work/err")"
passed accounts
