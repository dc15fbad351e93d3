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

# --- servers that lead elsewhere, inject headers, or send too much (davtool.py dav) -------
# Each row: the fake server's scenario, the verb against its calendar (/u/cal/) or address
# book (/u/book/), the status, a pattern stdout or stderr must hold, and a check of its own. In every
# row: nothing was sent anywhere but the collection's own members on 127.0.0.1 (no other
# host, no escaped dot segment, no path outside), no header of the server's making went
# out, stderr holds no control character, and a failed run left the data file as it was.
printf '%s\n' "machine 127.0.0.1 login $user password $password" 'machine 127.0.0.2 login fremd password zwei' \
    'machine lan.localhost login fremd password lan' >"$work/many.netrc"
chmod 600 "$work/many.netrc"
otto=$("$cli" export-ics --file "$data" | sed -n 's/^UID:\(.*\)\r$/\1/p' | head -1)
export DAVTOOL_OTTO_UID=$otto
requests_of() { grep -c "^$1 " "$work/dav.log"; }
notes() { grep -c "$1" "$work/err"; }
while IFS='|' read -r what scenario verb status pattern check; do
    rm -f "$work/dav.log" && touch "$work/dav.log"
    cp "$work/data.before" "$data"
    start_helper dav "$scenario" "$work/dav.log"
    collection=cal
    [ "$verb" = import-carddav ] && collection=book
    run "$status" "$cli" "$verb" "http://127.0.0.1:$helper_port/u/$collection/" --file "$data" \
        --netrc-file "$work/many.netrc"
    stop_helper
    cat "$work/out" "$work/err" | grep -q -- "$pattern" ||
        fail "$what ($verb): \"$pattern\" not said: $(head -c 400 "$work/out" "$work/err")"
    LC_ALL=C grep -q '[[:cntrl:]]' <(tr -d '\n' <"$work/err") && fail "$what ($verb): control bytes on stderr"
    grep -v "^[A-Z]* /u/$collection/[^/?%]*\(%40[^/?%]*\)* host=127.0.0.1:$helper_port " "$work/dav.log" |
        grep . && fail "$what ($verb): requests outside the collection"
    grep -qi 'x-injected' "$work/dav.log" && fail "$what ($verb): a header of the server's went out"
    [ "$status" = 0 ] || cmp -s "$data" "$work/data.before" || fail "$what ($verb): the data file changed"
    eval "$check" || fail "$what ($verb): $check ($(head -c 400 "$work/err"))"
done <<ROWS
members listed outside the collection|hrefs-outside|caldav-publish|0|liegt aber nicht in|[ "\$(notes 'es bleibt unberührt')" = 9 ] && [ "\$(requests_of PUT)" = 4 ] && [ "\$(requests_of DELETE)" = 0 ]
members listed outside the collection|hrefs-outside|import-carddav|0|sie wird nicht gelesen|[ "\$(notes 'wird nicht gelesen')" = 10 ] && grep -q '^Foto099;' "\$data"
a multiget answer that moves an href|multiget-moves|caldav-publish|0|0 gelöscht|[ "\$(requests_of DELETE)" = 0 ]
an ETag with CR LF|etag-crlf|caldav-publish|1|ETag mit Steuerzeichen|[ "\$(notes 'ETag mit Steuerzeichen')" = 2 ] && ! grep -q "PUT /u/cal/\$otto" "\$work/dav.log" && [ "\$(requests_of DELETE)" = 0 ]
no bound on the calendar's data (1200 names, 28 MiB an answer)|huge-calendar|caldav-publish|1|mehr als 256 MiB an Daten|[ "\$(requests_of REPORT)" -le 10 ]
address book with photos, sizes listed (48 MB)|photos|import-carddav|0|120 hinzugefügt|[ "\$(grep -c '^Foto' "\$data")" = 120 ] && [ "\$(requests_of REPORT)" -le 4 ]
address book with photos, no sizes listed (48 MB)|photos-unsized|import-carddav|0|120 hinzugefügt|[ "\$(grep -c '^Foto' "\$data")" = 120 ]
a text node longer than libxml2 takes|huge-text|import-carddav|1|einen Text von mehr als 10000000 Bytes|one_line "huge text" && ! grep -q wohlgeformt "\$work/err"
a text node longer than libxml2 takes|huge-text|caldav-publish|1|einen Text von mehr als 10000000 Bytes|one_line "huge text"
escape sequences in a text too long|huge-text-escapes|import-carddav|1|kein wohlgeformtes XML|one_line "huge text with escapes"
ROWS
cp "$work/data.before" "$data"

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

# --- a stdout that fails ------------------------------------------------------------------
# The work on the server and in the data file is done whatever becomes of the lines that
# report it: a dry run fails (status 1), a publish or an import that was done says so with
# the write error and keeps status 0. Each time exactly one line "Schreibfehler ...".
full='Schreibfehler auf der Standardausgabe: kein Platz mehr auf dem Datenträger'
printf 'Neu;Paula;Geburtstag;03;03;1990;5;1\r\n' >>"$data"
cp "$data" "$work/data.full"
while IFS='|' read -r what status verb collection flags text; do
    # shellcheck disable=SC2086 # no flags or one
    "$cli" "$verb" "$base/$user/$collection/" --file "$data" --netrc-file "$netrc" $flags >/dev/full 2>"$work/err"
    got=$?
    [ "$got" = "$status" ] || fail "$what > /dev/full exited $got, expected $status ($(head -c 300 "$work/err"))"
    grep -qF -- "$text" "$work/err" || fail "$what > /dev/full: \"$text\" not said: $(head -c 300 "$work/err")"
    [ "$(grep -c Schreibfehler "$work/err")" = 1 ] || fail "$what > /dev/full: the write error not said once"
done <<ROWS
caldav-publish, dry run|1|caldav-publish|jahrestage|--dry-run|$full
caldav-publish, published|0|caldav-publish|jahrestage||$full. Der Kalender "$base/$user/jahrestage/" ist trotzdem abgeglichen.
import-carddav, dry run|1|import-carddav|kontakte|--dry-run|$full
import-carddav, imported|0|import-carddav|kontakte||$full. Der Import in "$data" ist trotzdem abgeschlossen.
ROWS
run 0 "$cli" caldav-publish "$base/$user/jahrestage/" --file "$work/data.full" --netrc-file "$netrc"
[ "$(cat "$work/out")" = "0 neu, 0 geändert, 0 gelöscht, 5 unverändert." ] || fail "publish with a full stdout: $(cat "$work/out")"
[ "$(grep -c '^Muster;Erika;' "$data")" = 1 ] || fail "import with a full stdout: $(cat "$data")"
cp "$work/data.before" "$data"

# --- a server that has stopped ------------------------------------------------------------
stop_radicale
both "server stopped" "Keine Verbindung" "$base/$user" --netrc-file "$netrc"

passed dav_faults
