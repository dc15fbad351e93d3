#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# A per-user install as `cmake --install build --prefix ~/.local` makes it, checked the way
# a desktop reads it: layout, links, the entries and metainfo validated, the icons, and the
# data file found in the program's real folder when started through the link.
set -u
cmake=$1
build=$2
source=$3
data=$source/tests/data
. "$source/tests/e2e/testlib.sh"
xserver=$source/tests/xserver.sh

for tool in desktop-file-validate appstreamcli Xvfb xdotool faketime systemd-analyze dbus-run-session dunst dunstctl; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool missing (scripts/setup.sh installs it)"; exit 1; }
done

# A home folder with a blank in its name, as some users have.
prefix="$work/mein Zuhause/.local"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install failed"; exit 1; }
entry="$prefix/share/applications/gedenkor.desktop"
autostart="$prefix/share/gedenkor/gedenkor-autostart.desktop"
notify_autostart="$prefix/share/gedenkor/gedenkor-notify-autostart.desktop"
app_id=$(cd "$prefix/share/metainfo" && ls -- *.metainfo.xml | sed 's/\.metainfo\.xml$//')
[ "$(echo "$app_id" | wc -w)" = 1 ] || fail "expected one metainfo file, found: $app_id"
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
[ "$(ls "$prefix/share/applications")" = gedenkor.desktop ] || fail "applications: $(ls "$prefix/share/applications")"

# The programs in their own folder, reached through relative links on the user's path.
for p in gedenkor gedenkor-cli; do
    real="$prefix/lib/gedenkor/$p"
    link="$prefix/bin/$p"
    [ -f "$real" ] && [ ! -L "$real" ] && [ -x "$real" ] || fail "$real is not an executable file"
    [ -L "$link" ] || { fail "$link is not a symbolic link"; continue; }
    case $(readlink "$link") in /*) fail "$link points to an absolute path" ;; esac
    [ "$(readlink -f "$link")" = "$(readlink -f "$real")" ] || fail "$link does not lead to $real"
done

# The desktop tools accept every file.
desktop-file-validate "$entry" "$autostart" "$notify_autostart" >"$work/dfv" 2>&1 || fail "desktop-file-validate: $(cat "$work/dfv")"
appstreamcli validate --pedantic --no-net "$metainfo" >"$work/asv" 2>&1 || fail "appstreamcli validate: $(cat "$work/asv")"
# Left: the id is no domain of ours (there is no web address), and Debian 12's appstream
# 0.16 does not know AppStream 1.0's <developer> (<developer_name> stands beside it).
grep -E '^[EWIP]: ' "$work/asv" | grep -vE ': (cid-maybe-not-rdns|unknown-tag developer)( |$)' >"$work/asv-left"
[ -s "$work/asv-left" ] && fail "appstreamcli validate --pedantic: $(cat "$work/asv-left")"
for tag in '<project_license>GPL-3.0-or-later</project_license>' '<name>Die Gedenkor-Entwickler</name>' '<release version=' \
    '<content_rating type='; do
    grep -qF "$tag" "$metainfo" || fail "metainfo lacks $tag"
done

# No RUNPATH: the programs load only the system's libraries.
for p in gedenkor gedenkor-cli gedenkor-cli-helper; do
    readelf -d "$prefix/lib/gedenkor/$p" | grep -qE 'RUNPATH|RPATH' && fail "installed $p has a RUNPATH"
done
# Manual pages and completions where man, bash-completion and zsh look for them under the prefix.
for f in share/man/man1/gedenkor.1 share/man/man1/gedenkor-cli.1 share/bash-completion/completions/gedenkor-cli \
    share/zsh/site-functions/_gedenkor-cli; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo file is not named after its component id"
grep -q "<launchable type=\"desktop-id\">gedenkor.desktop</launchable>" "$metainfo" || fail "metainfo does not name the desktop entry"

# Both entries start the installed program by its absolute path (quoted for the blank);
# the autostart entry runs the check mode.
grep -qFx "Exec=\"$prefix/bin/gedenkor\"" "$entry" || fail "desktop entry Exec: $(grep ^Exec= "$entry")"
grep -qFx "TryExec=$prefix/bin/gedenkor" "$entry" || fail "desktop entry TryExec: $(grep ^TryExec= "$entry")"
grep -qFx "Exec=\"$prefix/bin/gedenkor\" /C" "$autostart" || fail "autostart Exec: $(grep ^Exec= "$autostart")"
# The other autostart entry sends the notification instead: gedenkor-cli notify.
grep -qFx "Exec=\"$prefix/bin/gedenkor-cli\" notify --fallback-window" "$notify_autostart" ||
    fail "notify autostart Exec: $(grep ^Exec= "$notify_autostart")"
grep -qFx "TryExec=$prefix/bin/gedenkor-cli" "$notify_autostart" ||
    fail "notify autostart TryExec: $(grep ^TryExec= "$notify_autostart")"
grep -qx "Categories=Office;Calendar;" "$entry" || fail "categories"
[ -z "$(find "$prefix" -path '*autostart/*')" ] || fail "installing must not enable the autostart entry"

# Icons: the scalable picture is the window icon's SVG, the PNGs have their sizes.
icon=$(sed -n 's/^Icon=//p' "$entry")
cmp -s "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" "$source/resources/pictures/gedenkor.svg" ||
    fail "scalable icon is not resources/pictures/gedenkor.svg"
for size in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    [ -f "$png" ] || { fail "missing $png"; continue; }
    # PNG header: width and height as 32-bit big-endian numbers at bytes 16 and 20.
    dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
    [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
    # Not a blank square: the picture has transparent and coloured pixels.
    [ "$(od -An -tx1 "$png" | tr -d ' \n' | wc -c)" -gt 200 ] || fail "$png looks empty"
done

# Started through the link from anywhere, the check finds GEDENKOR.DAT in the real folder.
cp "$data/check-2024-03-13.dat" "$prefix/lib/gedenkor/GEDENKOR.DAT"
(cd / && "$prefix/bin/gedenkor-cli" check --date 2024-03-13 >"$work/out" 2>"$work/err")
cmp -s "$work/out" "$data/check-2024-03-13.expected" || fail "linked gedenkor-cli did not find the data file: $(cat "$work/err")"

# Started through the link, the window's class is the desktop entry's name (StartupWMClass),
# which is how the desktop puts the running program under the entry's icon.
cat >"$work/wmclass.sh" <<'SCRIPT'
"$1" & pid=$!
found=1
for _ in $(seq 100); do
    xdotool search --classname '^gedenkor$' >/dev/null 2>&1 && { found=0; break; }
    sleep 0.1
done
kill "$pid"; wait "$pid" 2>/dev/null
exit $found
SCRIPT
(cd / && env -u QT_QPA_PLATFORM "$xserver" bash "$work/wmclass.sh" "$prefix/bin/gedenkor" >"$work/wm.log" 2>&1) ||
    fail "no window of class gedenkor: $(head -c 500 "$work/wm.log")"

# The autostart entry as the session runs it at login, on 13 March 2024: with nothing due
# the check ends by itself; with a birthday today the results stay until OK is pressed.
eval "autostart_cmd=($(sed -n 's/^Exec=//p' "$autostart"))"
cat >"$work/login.sh" <<'SCRIPT'
due=$1
shift
LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 FAKETIME='@2024-03-13 08:00:00' "$@" & pid=$!
if [ "$due" = due ]; then
    win=$(timeout 20 xdotool search --sync --name '^Gedenkor  Ausgabe$' | head -1)
    [ -n "$win" ] || { kill "$pid"; echo "no results window"; exit 3; }
    # The centre of the OK button of the results window.
    xdotool mousemove --window "$win" 240 392 click 1
fi
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && { kill "$pid"; echo "still running"; exit 4; }
wait "$pid"
SCRIPT
login() {
    (cd / && env -u QT_QPA_PLATFORM "$xserver" bash "$work/login.sh" "$@" >"$work/login.log" 2>&1)
}
printf 'Muster;Otto;Geburtstag;05;08;1960;3;1\r\n' >"$prefix/lib/gedenkor/GEDENKOR.DAT"
login none "${autostart_cmd[@]}" || fail "autostart with nothing due did not end with 0: $(head -c 500 "$work/login.log")"
printf 'Beispiel;Anna;Geburtstag;13;03;1960;3;1\r\n' >"$prefix/lib/gedenkor/GEDENKOR.DAT"
login due "${autostart_cmd[@]}" || fail "autostart with a birthday today: $(head -c 500 "$work/login.log")"
# The notification entry as the session runs it: with nothing due it needs no bus and ends, 0.
eval "notify_cmd=($(sed -n 's/^Exec=//p' "$notify_autostart"))"
: >"$prefix/lib/gedenkor/GEDENKOR.DAT"
(cd / && DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "${notify_cmd[@]}" >"$work/notify.log" 2>&1) ||
    fail "notify autostart with nothing due: $(head -c 500 "$work/notify.log")"
cp "$data/check-2024-03-13.dat" "$prefix/lib/gedenkor/GEDENKOR.DAT"

# The daily timer and its service where the user manager reads units from
# ($XDG_DATA_HOME/systemd/user for this prefix), as systemd checks them (no user manager runs
# here; the manual page they name is looked up under the prefix), and not switched on.
units=$prefix/share/systemd/user
service=$units/gedenkor-notify.service
timer=$units/gedenkor-notify.timer
sync_service=$units/gedenkor-sync.service
[ "$(ls "$units" 2>&1 | tr '\n' ' ')" = "gedenkor-notify.service gedenkor-notify.timer gedenkor-sync.service " ] ||
    fail "units: $(ls "$units" 2>&1)"
(cd / && MANPATH="$prefix/share/man" systemd-analyze verify --user "$service" "$timer" "$sync_service") >"$work/verify" 2>&1 ||
    fail "systemd-analyze verify: $(cat "$work/verify")"
[ -s "$work/verify" ] && fail "systemd-analyze verify warns: $(cat "$work/verify")"
grep -qFx "ExecStart=\"$prefix/bin/gedenkor-cli\" notify --fallback-window" "$service" ||
    fail "service ExecStart: $(grep ^ExecStart= "$service")"
grep -qx 'After=graphical-session.target' "$service" || fail "the service is not ordered after the graphical session"
grep -qFx "ExecStart=\"$prefix/bin/gedenkor-cli\" sync --deadline 110" "$sync_service" ||
    fail "sync service ExecStart: $(grep ^ExecStart= "$sync_service")"
grep -qx 'After=gedenkor-sync.service' "$service" && grep -qx 'Wants=gedenkor-sync.service' "$service" ||
    fail "the reminder does not come after the sync"
calendar=$(sed -n 's/^OnCalendar=//p' "$timer")
systemd-analyze calendar "$calendar" >"$work/calendar" 2>&1 && grep -qx 'Normalized form: \*-\*-\* 09:00:00' "$work/calendar" ||
    fail "OnCalendar=$calendar: $(cat "$work/calendar")"
grep -qx 'Persistent=true' "$timer" && grep -qx 'WantedBy=timers.target' "$timer" || fail "timer: $(cat "$timer")"
[ -z "$(find "$prefix" -name '*.wants')" ] || fail "installing must not enable the timer"

# The service's command line as the user manager would run it, on 13 March 2024 by the
# clock, against a real dunst on a private bus in an X server: the first run shows the
# birthday and waits until it is closed, the second shows nothing (shown today already).
eval "service_cmd=($(sed -n 's/^ExecStart=//p' "$service"))"
printf 'Beispiel;Anna;Geburtstag;13;03;1960;3;1\r\n' >"$prefix/lib/gedenkor/GEDENKOR.DAT"
private_bus_config "$work/bus.conf"
printf '[urgency_normal]\n    timeout = 0\n' >"$work/dunstrc"
cat >"$work/service.sh" <<'SCRIPT'
work=$1
shift
dunst -config "$work/dunstrc" >"$work/dunst.log" 2>&1 &
dunst=$!
trap 'kill $dunst' EXIT
for _ in $(seq 100); do
    dunstctl is-paused >/dev/null 2>&1 && break
    sleep 0.1
done
count() { dunstctl count "$1"; }
LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 FAKETIME='@2024-03-13 09:00:00' "$@" >"$work/service.out" 2>&1 &
run=$!
for _ in $(seq 100); do
    [ "$(count displayed)" = 1 ] && break
    sleep 0.1
done
[ "$(count displayed)" = 1 ] || { echo "no notification: $(cat "$work/service.out")"; kill $run; exit 3; }
dunstctl close-all
wait $run || { echo "first run: status $? ($(cat "$work/service.out"))"; exit 4; }
LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 FAKETIME='@2024-03-13 12:00:00' timeout 20 "$@" >"$work/service.out" 2>&1 || { echo "second run: $(cat "$work/service.out")"; exit 5; }
# A notification of the second run was answered by dunst before that run ended, so it would
# be displayed or waiting now.
[ "$(count history)" = 1 ] && [ "$(count displayed)" = 0 ] && [ "$(count waiting)" = 0 ] ||
    { echo "the second run notified again"; exit 6; }
SCRIPT
(cd / && env -u QT_QPA_PLATFORM XDG_STATE_HOME="$work/state" "$xserver" \
    dbus-run-session --config-file="$work/bus.conf" -- bash "$work/service.sh" "$work" "${service_cmd[@]}" \
    >"$work/service.log" 2>&1) || fail "the service's command line: $(grep -v 'fd limit' "$work/service.log" | head -c 500)"
grep -q '^2024-03-13 ' "$work/state/gedenkor/notify-shown" || fail "the service's run kept nothing as shown"
cp "$data/check-2024-03-13.dat" "$prefix/lib/gedenkor/GEDENKOR.DAT"

# Installing again (an update) leaves the user's list alone.
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || fail "second install failed"
cmp -s "$prefix/lib/gedenkor/GEDENKOR.DAT" "$data/check-2024-03-13.dat" || fail "reinstall changed GEDENKOR.DAT"

# A staged install for a package: files under DESTDIR, entries naming the final place.
DESTDIR="$work/stage" "$cmake" --install "$build" --prefix /opt/gedenkor >"$work/install.log" 2>&1 || fail "staged install failed"
grep -qFx "Exec=/opt/gedenkor/bin/gedenkor" "$work/stage/opt/gedenkor/share/applications/gedenkor.desktop" ||
    fail "staged desktop entry does not name /opt/gedenkor/bin/gedenkor"
[ -L "$work/stage/opt/gedenkor/bin/gedenkor" ] || fail "staged link missing"

# Exec quoting of awkward install paths, and screenshots once a public address is given.
gen() {
    rm -rf "$work/gen" && mkdir "$work/gen"
    "$cmake" -DTEMPLATE_DIR="$source/resources/desktop" -DOUTPUT_DIR="$work/gen" -DAPP_ID="$app_id" \
        -DDESKTOP_ID=gedenkor -DICON_NAME=gedenkor "$@" -P "$source/cmake/GedenkorDesktopFiles.cmake" || fail "generator failed: $*"
}
while IFS='|' read -r program exec; do
    gen -DPROGRAM="$program"
    grep -qFx "Exec=$exec" "$work/gen/gedenkor.desktop" || fail "Exec for $program: $(grep ^Exec= "$work/gen/gedenkor.desktop"), expected $exec"
    desktop-file-validate "$work/gen/gedenkor.desktop" "$work/gen/gedenkor-autostart.desktop" \
        "$work/gen/gedenkor-notify-autostart.desktop" >"$work/dfv" 2>&1 ||
        fail "desktop-file-validate for $program: $(cat "$work/dfv")"
done <<'CASES'
/usr/bin/gedenkor|/usr/bin/gedenkor
/home/a b/bin/gedenkor|"/home/a b/bin/gedenkor"
/home/x$y "z"/gedenkor|"/home/x\\$y \\"z\\"/gedenkor"
/home/back\slash/gedenkor|"/home/back\\\\slash/gedenkor"
/home/100%/gedenkor|"/home/100%%/gedenkor"
CASES

# The service's ExecStart for such paths: systemd finds the program they name (a stand-in
# gedenkor-cli in folders of those names here), so its quoting and escaping are right.
while IFS= read -r folder; do
    dir=$work/odd/$folder
    mkdir -p "$dir"
    printf '#!/bin/sh\n' >"$dir/gedenkor-cli"
    chmod +x "$dir/gedenkor-cli"
    gen -DPROGRAM="$dir/gedenkor" -DUNIT_TEMPLATE_DIR="$source/resources/systemd"
    (cd / && MANPATH="$prefix/share/man" systemd-analyze verify --user "$work/gen/systemd/gedenkor-notify.service") \
        >"$work/verify" 2>&1 && [ ! -s "$work/verify" ] ||
        fail "service for \"$folder\": $(grep ^ExecStart= "$work/gen/systemd/gedenkor-notify.service"): $(cat "$work/verify")"
done <<'CASES'
plain
a b
x$y "z"
back\slash
100%
a;b 'c'
CASES

gen -DPROGRAM=/usr/bin/gedenkor -DSCREENSHOT_BASE_URL=https://example.org/gedenkor/docs/screenshots/
appstreamcli validate --no-net "$work/gen/$app_id.metainfo.xml" >"$work/asv" 2>&1 || fail "metainfo with screenshots: $(cat "$work/asv")"
shots=$(sed -n 's#.*<image>https://example.org/gedenkor/docs/screenshots/\(.*\)</image>.*#\1#p' "$work/gen/$app_id.metainfo.xml")
[ -n "$shots" ] || fail "no screenshots listed with a base address"
for shot in $shots; do
    [ -f "$source/docs/screenshots/$shot" ] || fail "metainfo names $shot, which docs/screenshots does not have"
done
grep -q "<screenshots>" "$metainfo" && fail "screenshots listed without a public address"

# docs/installation.md names every file the install puts below the prefix, in the table a
# user reads to find them (the metainfo and the service by the forms the table writes).
while IFS= read -r installed; do
    name=${installed##*/}
    case $name in
        *.metainfo.xml) name='*.metainfo.xml' ;;
        gedenkor-notify.service | gedenkor-sync.service) name='.service' ;;
    esac
    grep -qF -e "\`$name\`" -e "/$name\`" "$source/docs/installation.md" ||
        fail "docs/installation.md does not name the installed ${installed#"$prefix"/}"
done < <(find "$prefix" -type f -o -type l)

passed install
