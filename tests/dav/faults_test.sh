#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# What can go wrong on the way to a server, for caldav-publish and import-carddav: each ends
# with status 1, one German line on stderr and the data file byte for byte as it was, and a
# publish broken off in the middle is repaired by the next run.
set -u
cli=$1
python=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/testlib.sh"
. "$here/davlib.sh"

start_radicale
dav mkcalendar jahrestage || fatal "the client could not create the calendar"
dav mkaddressbook kontakte || fatal "the client could not create the address book"
dav put kontakte/erika.vcf "$here/../data/carddav/a-erika-3.0.vcf" || fatal "the client could not upload a card"

data=$work/GEDENKOR.DAT
printf '%s\r\n' 'Muster;Otto;Geburtstag;29;02;1960;3;1' 'Beispiel;Anna;Namenstag;31;12;;3;1' \
    'Neu;Nina;Geburtstag;01;01;2001;5;1' 'Muster;Hans;Geburtstag;02;02;1950;5;1' >"$data"
cp "$data" "$work/data.before"

# fails WHAT PATTERN VERB URL [ARGS...]: status 1, one line matching PATTERN, data file untouched.
fails() {
    local what=$1 pattern=$2 verb=$3 url=$4
    shift 4
    run 1 "$cli" "$verb" "$url" --file "$data" "$@"
    one_line "$what ($verb)"
    grep -q -- "$pattern" "$work/err" || fail "$what ($verb): $(cat "$work/err")"
    cmp -s "$data" "$work/data.before" || fail "$what ($verb): the data file changed"
}
both() {
    local what=$1 pattern=$2 collection=$3
    shift 3
    fails "$what" "$pattern" caldav-publish "$collection/jahrestage/" "$@"
    fails "$what" "$pattern" import-carddav "$collection/kontakte/" "$@"
}

# --- credentials --------------------------------------------------------------------------
printf 'machine 127.0.0.1 login %s password falsch\n' "$user" >"$work/wrong.netrc"
chmod 600 "$work/wrong.netrc"
both "wrong password" "abgelehnt (401)" "$base/$user" --netrc-file "$work/wrong.netrc"
both "no credentials" "keine Zugangsdatei ~/.netrc; dort eine Zeile \"machine 127.0.0.1 login" "$base/$user"
printf 'machine localhost login %s password %s\n' "$user" "$password" >"$work/localhost.netrc"
chmod 600 "$work/localhost.netrc"
both "netrc without an entry for the host" "in \"$work/localhost.netrc\" steht kein Eintrag für \"127.0.0.1\"" \
    "$base/$user" --netrc-file "$work/localhost.netrc"
chmod 640 "$netrc"
both "netrc readable by the group" "chmod 600" "$base/$user" --netrc-file "$netrc"
chmod 600 "$netrc"
cp "$netrc" "$HOME/.netrc" && chmod 604 "$HOME/.netrc"
both "~/.netrc readable by others" "für andere lesbar" "$base/$user"
rm "$HOME/.netrc"
both "netrc missing" "fehlt.netrc\" gibt es nicht" "$base/$user" --netrc-file "$work/fehlt.netrc"
both "password in the address" "gehört nicht in die Adresse" "http://$user:$password@127.0.0.1:$radicale_port/$user"
# Refused before any connection is tried. The names end in .localhost, which libcurl takes
# for this machine without asking DNS, so that even a program that let them through would
# send nothing off the machine; the program itself accepts only localhost and 127.x.x.x.
both "plain http to another machine" "bitte https://" "http://kalender.localhost/$user"
both "plain http to a name that looks like this machine" "bitte https://" "http://127.0.0.1.localhost/$user"
both "not http" "http:// oder https://" "ftp://127.0.0.1:$radicale_port/$user"
both "an address without its scheme" "keine vollständige Adresse: vorne fehlt https://" "127.0.0.1:$radicale_port/$user"
run 2 "$cli" caldav-publish --file "$data"
run 2 "$cli" import-carddav "$base/" --password geheim

# --- the collection -----------------------------------------------------------------------
both "no such collection" "(404)" "$base/$user/fehlt" --netrc-file "$netrc"

# --- answers that are not what they should be ---------------------------------------------
start_helper serve garbage
both "garbage XML" "kein wohlgeformtes XML" "http://127.0.0.1:$helper_port/$user" --netrc-file "$netrc"
stop_helper
for mode in huge-length huge-chunked; do
    start_helper serve "$mode"
    both "answer far too large ($mode)" "zu groß" "http://127.0.0.1:$helper_port/$user" --netrc-file "$netrc"
    stop_helper
done
for status in 403 500 503; do
    start_helper serve "status-$status"
    both "status $status" "($status)" "http://127.0.0.1:$helper_port/$user" --netrc-file "$netrc"
    stop_helper
done
start_helper serve redirect
both "redirection" "nach \"http://127.0.0.1:$helper_port/anderswo/kalender/\"" "http://127.0.0.1:$helper_port/$user" \
    --netrc-file "$netrc"
stop_helper
openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -days 2 \
    -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1 || fatal "openssl could not make a certificate"
start_helper serve tls "$work/cert.pem" "$work/key.pem"
both "TLS certificate not trusted" "nicht vertraut" "https://127.0.0.1:$helper_port/$user" --netrc-file "$netrc"
stop_helper

# --- a server that stops in the middle of a publish, and the run that repairs it ----------
# The proxy answers PROPFIND and two PUTs, then drops the connection and goes away.
start_helper proxy "$radicale_port" die-after 3
fails "server stops in the middle" "abgebrochen" caldav-publish "http://127.0.0.1:$helper_port/$user/jahrestage/" \
    --netrc-file "$netrc"
run 0 "$cli" caldav-publish "$base/$user/jahrestage/" --file "$data" --netrc-file "$netrc"
[ "$(cat "$work/out")" = "2 neu, 0 geändert, 0 gelöscht, 2 unverändert." ] || fail "repair run: $(cat "$work/out")"
start_helper proxy "$radicale_port" die-after 1
fails "server stops in the middle" "abgebrochen" import-carddav "http://127.0.0.1:$helper_port/$user/kontakte/" \
    --netrc-file "$netrc"

# --- a server that has stopped ------------------------------------------------------------
stop_radicale
both "server stopped" "Keine Verbindung" "$base/$user" --netrc-file "$netrc"

passed dav_faults
