#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# account-add against the server layouts Radicale does not have (fakedav.py on 127.0.0.1):
# Nextcloud's /remote.php/dav/ behind /.well-known redirections, a server that refuses
# MKCALENDAR, one without /.well-known, one whose /.well-known leads to another server,
# a web site without DAV, and a wrong password. Without a Secret Service (an address that
# cannot connect), so the password comes from ~/.netrc as on a headless machine.
set -u
cli=$1
python=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/testlib.sh"
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
mkdir -m 700 "$HOME"
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
export no_proxy='*'
servers=()
trap 'for s in "${servers[@]}"; do kill "$s" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"' EXIT
password="geheim-$$"
printf 'machine 127.0.0.1 login erika password %s\n' "$password" >"$HOME/.netrc"
chmod 600 "$HOME/.netrc"
accounts=$XDG_CONFIG_HOME/gedenkor/accounts
# No question of account-add's may reach the terminal ctest was started from.
exec </dev/null

# serve LAYOUT: sets url (http://127.0.0.1:PORT) and log.
serve() {
    log=$work/${2:-$1}.log
    local portfile=$work/${2:-$1}.port
    "$python" "$here/fakedav.py" "$1" "$password" "$portfile" "$log" >>"$work/servers.log" 2>&1 &
    servers+=($!)
    for _ in $(seq 100); do
        [ -s "$portfile" ] && break
        sleep 0.05
    done
    [ -s "$portfile" ] || fatal "fakedav.py $1 did not start: $(cat "$work/servers.log")"
    url=http://127.0.0.1:$(cat "$portfile")
}

# --- Nextcloud: .well-known redirects, two homes, a calendar for tasks only -----------------
serve nextcloud
run 0 "$cli" account-add "$url" --user erika --name nc
grep -q 'Kein Schlüsselbund.*Das Passwort kommt aus ~/.netrc' "$work/out" || fail "no keyring is not said: $(cat "$work/out")"
grep -q '^  Passwort: aus ~/.netrc (kein Schlüsselbund)$' "$work/out" || fail "password place: $(cat "$work/out")"
grep -q "^  Adressbuch: Kontakte ($url/remote.php/dav/addressbooks/users/erika/contacts/)\$" "$work/out" &&
    grep -q "^  Adressbuch: Kollegen (" "$work/out" || fail "address books: $(cat "$work/out")"
grep -q "^  unberührt: Kalender Persönlich " "$work/out" || fail "the user's calendar: $(cat "$work/out")"
grep -q "Aufgaben" "$work/out" && fail "a calendar for tasks only was offered for events"
grep -q "^  Kalender für die Jubiläen: Jubiläen ($url/remote.php/dav/calendars/erika/gedenkor-jubilaeen/), neu angelegt\$" "$work/out" ||
    fail "own calendar: $(cat "$work/out")"
[ "$(grep -c '^MKCALENDAR /remote.php/dav/calendars/erika/gedenkor-jubilaeen/ .*auth=yes' "$log")" = 1 ] || fail "MKCALENDAR: $(cat "$log")"
grep -q '^password = netrc$' "$accounts" || fail "account file: $(cat "$accounts")"
# A second account on the same server finds our calendar again instead of making another.
run 0 "$cli" account-add "$url" --user erika --name nc2 --addressbooks Kollegen
grep -q ', schon vorhanden$' "$work/out" || fail "the calendar made before: $(cat "$work/out")"
grep -q '^  nicht gewählt: Adressbuch Kontakte' "$work/out" || fail "--addressbooks: $(cat "$work/out")"
[ "$(grep -c '^MKCALENDAR .*auth=yes' "$log")" = 1 ] || fail "a second calendar was made"
run 1 "$cli" account-add "$url" --user erika --name nc3 --addressbooks Freunde
grep -q 'Ein Adressbuch "Freunde" gibt es auf dem Server nicht; es gibt "contacts", "kollegen"' "$work/err" ||
    fail "unknown address book: $(cat "$work/err")"
run 0 "$cli" account-add "$url" --user erika --name nc4 --calendar Persönlich
grep -q '^  Kalender für die Jubiläen: Persönlich (' "$work/out" || fail "--calendar: $(cat "$work/out")"

# --- at a terminal the user picks (script(1) gives account-add one and types the answers) ------
first_url=$url first_log=$log
serve nextcloud fresh
printf '2\n1\n' | script -qec "\"$cli\" account-add $url --user erika --name gewaehlt" /dev/null >"$work/tty.out" 2>&1 ||
    fail "account-add at a terminal: $(cat "$work/tty.out")"
grep -q '^  2  Kollegen (' "$work/tty.out" && grep -q 'Welche übernehmen?' "$work/tty.out" ||
    fail "the address books were not offered: $(cat "$work/tty.out")"
grep -q '^  1  Persönlich (' "$work/tty.out" || fail "the calendars were not offered: $(cat "$work/tty.out")"
sed -n '/^\[gewaehlt\]/,/^\[/p' "$accounts" >"$work/chosen"
grep -q '^addressbook = .*/kollegen/$' "$work/chosen" && ! grep -q '/contacts/' "$work/chosen" &&
    grep -q '^calendar = .*/personal/$' "$work/chosen" || fail "the picks were not stored: $(cat "$work/chosen")"
cp "$accounts" "$work/accounts.before"
printf 'x\n7\nalle\n' | script -qec "\"$cli\" account-add $url --user erika --name nie" /dev/null >"$work/tty.out" 2>&1 &&
    fail "three answers that are no choice were taken"
grep -q 'Bitte Nummern von 1 bis 2' "$work/tty.out" && grep -q 'Keine Auswahl der Adressbücher' "$work/tty.out" ||
    fail "no choice: $(cat "$work/tty.out")"
cmp -s "$accounts" "$work/accounts.before" || fail "an account without a choice was stored"
url=$first_url log=$first_log

# --- a wrong password: said, nothing stored ------------------------------------------------
printf 'machine 127.0.0.1 login erika password falsch\n' >"$HOME/.netrc"
cp "$accounts" "$work/accounts.before"
run 1 "$cli" account-add "$url" --user erika --name falsch
grep -q 'wurde abgelehnt (401)' "$work/err" || fail "wrong password: $(cat "$work/err")"
cmp -s "$accounts" "$work/accounts.before" || fail "a refused account changed the account file"
printf 'machine 127.0.0.1 login erika password %s\n' "$password" >"$HOME/.netrc"

# --- MKCALENDAR refused: say how to name one, store nothing ---------------------------------
serve no-mkcalendar
run 1 "$cli" account-add "$url" --user erika --name nomk
grep -q 'Der Server legt den Kalender "Jubiläen" nicht an (MKCALENDAR ".*": Antwort 403).*--calendar NAME' "$work/err" ||
    fail "MKCALENDAR refused: $(cat "$work/err")"
grep -q '^\[nomk\]' "$accounts" && fail "an account was stored although its calendar could not be made"
run 0 "$cli" account-add "$url" --user erika --name nomk --calendar personal
run 0 "$cli" account-add "$url" --user erika --name nomk2 --no-calendar
grep -q '^  Kalender für die Jubiläen: keiner (--no-calendar)$' "$work/out" || fail "--no-calendar: $(cat "$work/out")"

# --- no .well-known: the bare address is refused, the DAV root works -------------------------
serve no-well-known
run 1 "$cli" account-add "$url" --user erika --name bk
grep -q "Unter \"$url/\" antwortet kein CalDAV- oder CardDAV-Server" "$work/err" || fail "no well-known: $(cat "$work/err")"
one=$(wc -l <"$work/err")
[ "$one" = 1 ] || fail "one message line, not $one"
run 0 "$cli" account-add "$url/dav.php/" --user erika --name bk
grep -q "^  Adressbuch: Kontakte ($url/dav.php/addressbooks/users/erika/contacts/)" "$work/out" || fail "dav.php: $(cat "$work/out")"

# --- .well-known on another server: nothing is sent there -----------------------------------
serve elsewhere
run 1 "$cli" account-add "$url" --user erika --name weg
grep -q 'liegt nicht auf dem Server der Sammlung.*dorthin wird nichts geschickt' "$work/err" || fail "elsewhere: $(cat "$work/err")"
grep -q 'host=127.0.0.2' "$log" && fail "a request went to the other server: $(cat "$log")"

# --- a web site without DAV -------------------------------------------------------------------
serve no-dav
run 1 "$cli" account-add "$url" --user erika --name web
grep -q 'antwortet kein CalDAV- oder CardDAV-Server' "$work/err" || fail "no DAV: $(cat "$work/err")"

# --- TLS to a name the certificate is not for: refused, nothing stored -------------------------
openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=cloud.example.org -addext subjectAltName=DNS:cloud.example.org \
    -days 2 -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1 || fatal "openssl could not make a certificate"
"$python" "$here/../dav/davtool.py" serve tls "$work/tls.port" "$work/cert.pem" "$work/key.pem" >>"$work/servers.log" 2>&1 &
servers+=($!)
for _ in $(seq 100); do [ -s "$work/tls.port" ] && break; sleep 0.05; done
[ -s "$work/tls.port" ] || fatal "the TLS server did not start: $(cat "$work/servers.log")"
cp "$accounts" "$work/accounts.before"
run 1 "$cli" account-add "https://127.0.0.1:$(cat "$work/tls.port")/" --user erika --name tls
grep -q 'Dem TLS-Zertifikat von "127.0.0.1:.*" wird nicht vertraut' "$work/err" || fail "TLS name: $(cat "$work/err")"
cmp -s "$accounts" "$work/accounts.before" || fail "a refused TLS server changed the account file"

# --- sync: a failing account never stops the others ---------------------------------------------
# The fake servers take no events (PUT gets 405): every account with a calendar fails there,
# the one with address books alone goes through.
printf 'Beispiel;Anna;Geburtstag;14;03;1960;3;1\r\n' >"$work/GEDENKOR.DAT"
run 1 "$cli" sync --file "$work/GEDENKOR.DAT"
grep -q '^gedenkor-cli: Konto "nc": Unerwartete Antwort 405 des Servers auf PUT' "$work/err" || fail "the publish to a server that takes no events: $(cat "$work/err")"
grep -q '^nomk2: Adressbücher 0 hinzugefügt, 0 geändert, 0 schon vorhanden\.$' "$work/out" ||
    fail "the working account: $(cat "$work/out") / $(cat "$work/err")"
grep -q '^gedenkor-cli: Konto "nc": ' "$work/err" && grep -q '^gedenkor-cli: Konto "bk": ' "$work/err" ||
    fail "the failing accounts: $(cat "$work/err")"
run 0 "$cli" sync --account nomk2 --file "$work/GEDENKOR.DAT"
[ "$(wc -l <"$work/out")" = 1 ] || fail "--account: $(cat "$work/out")"
run 1 "$cli" sync --account keins --file "$work/GEDENKOR.DAT"
grep -q 'Ein Konto "keins" gibt es nicht' "$work/err" || fail "unknown account: $(cat "$work/err")"
# A name that is no account is said in one sentence, naming the accounts there are, by every
# verb that takes one.
grep -qx 'gedenkor-cli: Ein Konto "keins" gibt es nicht; es gibt .*"nomk2".*\.' "$work/err" ||
    fail "sync --account: the accounts there are not named: $(cat "$work/err")"
cp "$work/err" "$work/unknown"
for verb in account-remove account-password; do
    run 1 "$cli" $verb keins </dev/null
    cmp -s "$work/err" "$work/unknown" || fail "$verb keins: $(cat "$work/err"), sync said $(cat "$work/unknown")"
done

# --- addresses account-add refuses before any request -----------------------------------------
run 2 "$cli" account-add "ftp://example.org" --user erika
grep -q 'muss mit https://' "$work/err" || fail "ftp: $(cat "$work/err")"
run 2 "$cli" account-add "$url"
grep -q 'Es fehlt der Benutzername' "$work/err" || fail "no user: $(cat "$work/err")"
cp "$accounts" "$work/accounts.before"
run 2 "$cli" account-add "$url" --user $'erika\n[fremd]' --name zeile
grep -q 'keine Steuerzeichen' "$work/err" || fail "a line break in the user: $(cat "$work/err")"
cmp -s "$accounts" "$work/accounts.before" || fail "a user name with a line break reached the account file"
run 1 "$cli" account-add "http://cloud.example.org/" --user erika --name plain
grep -q 'Unverschlüsselt (http://) nur zu diesem Rechner' "$work/err" || fail "plain http elsewhere: $(cat "$work/err")"
run 1 "$cli" account-add "$url" --user erika --password-stdin </dev/null
grep -q 'Das Passwort kann nicht sicher gespeichert werden' "$work/err" || fail "--password-stdin without keyring: $(cat "$work/err")"
# --- an account folder others may change is refused, and so is a link for the file ------------
chmod 777 "$XDG_CONFIG_HOME/gedenkor"
cp "$accounts" "$work/accounts.before"
run 1 "$cli" accounts
grep -q 'chmod 700' "$work/err" || fail "a folder others may write: $(cat "$work/err")"
run 1 "$cli" account-remove nc
cmp -s "$accounts" "$work/accounts.before" || fail "the account file in a folder others may write was changed"
chmod 700 "$XDG_CONFIG_HOME/gedenkor"
mv "$accounts" "$work/accounts.real"
ln -s "$work/accounts.real" "$accounts"
run 1 "$cli" accounts
[ -s "$work/err" ] || fail "a link for the account file was followed: $(cat "$work/out")"
passed layouts
