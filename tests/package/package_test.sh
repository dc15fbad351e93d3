#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#
# CI step: builds the Debian package with scripts/package.sh (lintian must be clean),
# unpacks it into a throw-away root with dpkg -x and runs the installed programs' files
# as an ordinary user would meet them: gedenkor-cli's check on a list in a temporary
# XDG_DATA_HOME, the first save making the user's data folder, the manual pages, the
# completions, the desktop files and the metainfo.
# The package's own test run (debian/rules: every test but those of windows in an X server,
# of the source tree and the slow ones) runs inside the build, in the package's configuration
# (the list in the user's data folder), as a build machine runs it: without DISPLAY or
# WAYLAND_DISPLAY. DEB_BUILD_OPTIONS=nocheck, given by the caller, leaves it out.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
data=$root/tests/data
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

env -u DISPLAY -u WAYLAND_DISPLAY bash "$root/scripts/package.sh" "$work/out" >"$work/package.log" 2>&1 || {
    cat "$work/package.log"
    echo "FAIL: building the package (or lintian)"
    exit 1
}
grep -E '^[0-9]+% tests passed|tests inside the build skipped' "$work/package.log"
deb=$(ls "$work"/out/gedenkor_*.deb)
dpkg -x "$deb" "$work/root"
usr=$work/root/usr
cli=$usr/bin/gedenkor-cli

# The programs: in /usr/lib/gedenkor with gedenkor-cli-helper beside them, reached through
# relative links in /usr/bin; no RUNPATH, stripped (the debug symbols are in -dbgsym).
for p in gedenkor gedenkor-cli gedenkor-cli-helper; do
    f=$usr/lib/gedenkor/$p
    [ -f "$f" ] && [ ! -L "$f" ] && [ -x "$f" ] || { fail "$f is not an executable file"; continue; }
    readelf -d "$f" | grep -qE 'RUNPATH|RPATH' && fail "$p has a RUNPATH: $(readelf -d "$f" | grep -E 'RUNPATH|RPATH')"
    readelf -S "$f" | grep -q '\.debug_info' && fail "$p is not stripped"
done
for p in gedenkor gedenkor-cli; do
    [ "$(readlink "$usr/bin/$p")" = "../lib/gedenkor/$p" ] || fail "/usr/bin/$p: $(ls -l "$usr/bin/$p" 2>&1)"
done
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "Depends lacks the Qt libraries: $(dpkg-deb -f "$deb" Depends)"

# The check of the installed gedenkor-cli on a list in a temporary XDG_DATA_HOME.
mkdir -p "$work/xdg/gedenkor"
cp "$data/check-2024-03-13.dat" "$work/xdg/gedenkor/GEDENKOR.DAT"
XDG_DATA_HOME=$work/xdg "$cli" check --date 2024-03-13 >"$work/out.txt" 2>"$work/err.txt" ||
    fail "installed gedenkor-cli check failed: $(cat "$work/err.txt")"
cmp -s "$work/out.txt" "$data/check-2024-03-13.expected" || fail "installed check: $(diff "$work/out.txt" "$data/check-2024-03-13.expected" | head)"
XDG_DATA_HOME=$work/xdg "$cli" --version >"$work/version.txt"
grep -q "^Lizenz GPLv3+" "$work/version.txt" || fail "--version names no licence: $(cat "$work/version.txt")"
grep -qF "Hier: $work/xdg/gedenkor/GEDENKOR.DAT" "$work/version.txt" || fail "--version: $(cat "$work/version.txt")"

# An ordinary user with an empty home: the first save makes ~/.local/share/gedenkor (0700).
home=$work/home
mkdir -p "$home"
cp "$data/vcard/google-3.0.vcf" "$home/kontakte.vcf"
as_user=()
if [ "$(id -u)" = 0 ]; then
    chown -R 65534:65534 "$home"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
(cd "$home" && env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "${as_user[@]}" "$cli" import-vcard kontakte.vcf \
    >"$work/import.txt" 2>&1) || fail "import as an ordinary user: $(cat "$work/import.txt")"
folder=$home/.local/share/gedenkor
[ "$(stat -c %a "$folder" 2>/dev/null)" = 700 ] || fail "$folder: mode $(stat -c %a "$folder" 2>&1), not 700"
[ -s "$folder/GEDENKOR.DAT" ] || fail "no GEDENKOR.DAT in $folder after the import: $(cat "$work/import.txt")"
(cd "$home" && env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "${as_user[@]}" "$cli" check --date 2024-03-13 \
    >"$work/check.txt" 2>&1) || fail "the user's check of the imported list failed: $(cat "$work/check.txt")"

# The manual pages, compressed by the package build, render without warnings.
for page in gedenkor gedenkor-cli; do
    f=$usr/share/man/man1/$page.1.gz
    [ -f "$f" ] || { fail "no manual page $f"; continue; }
    LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$f" 2>&1 >/dev/null | grep . && fail "$page.1 warns"
    zcat "$f" | grep -q 'XDG_DATA_HOME/gedenkor' || fail "$page.1 does not name the user rule of the package"
done

# Completions where bash-completion and Debian's zsh look for them.
bash_completion=$usr/share/bash-completion/completions/gedenkor-cli
[ -f "$bash_completion" ] || fail "no bash completion in $(pkg-config --variable=completionsdir bash-completion)"
bash -c ". /usr/share/bash-completion/bash_completion; . '$bash_completion'; COMP_WORDS=(gedenkor-cli ''); COMP_CWORD=1;
    _gedenkor_cli gedenkor-cli '' gedenkor-cli; printf '%s\n' \"\${COMPREPLY[@]}\"" | grep -qx check ||
    fail "the installed bash completion does not offer check"
[ -f "$usr/share/zsh/vendor-completions/_gedenkor-cli" ] || fail "no zsh completion in /usr/share/zsh/vendor-completions"

# Desktop files and metainfo: valid, naming /usr/bin/gedenkor; the metainfo pedantically clean
# but for the informations listed (the id is no domain of ours; Debian 12's appstream 0.16
# does not know AppStream 1.0's <developer>).
desktop-file-validate "$usr/share/applications/gedenkor.desktop" "$usr"/share/gedenkor/*autostart.desktop >"$work/dfv" 2>&1 ||
    fail "desktop-file-validate: $(cat "$work/dfv")"
grep -qx "Exec=/usr/bin/gedenkor" "$usr/share/applications/gedenkor.desktop" || fail "desktop entry: $(grep ^Exec "$usr/share/applications/gedenkor.desktop")"
metainfo=$(ls "$usr"/share/metainfo/*.metainfo.xml)
appstreamcli validate --pedantic --no-net "$metainfo" >"$work/asv" 2>&1 || fail "appstreamcli: $(cat "$work/asv")"
grep -E '^[EWIP]: ' "$work/asv" | grep -vE ': (cid-maybe-not-rdns|unknown-tag developer)( |$)' >"$work/asv-left"
[ -s "$work/asv-left" ] && fail "appstreamcli validate --pedantic: $(cat "$work/asv-left")"

# The daily timer and its service where systemd looks for user units, not switched on by
# the package (no maintainer script enables them), valid for systemd: checked on a copy
# whose ExecStart names the unpacked program, since no user manager runs here.
units=$usr/lib/systemd/user
for unit in gedenkor-notify.service gedenkor-notify.timer gedenkor-sync.service; do
    [ -f "$units/$unit" ] || fail "no $unit in /usr/lib/systemd/user"
done
grep -qFx 'ExecStart=/usr/bin/gedenkor-cli notify --fallback-window' "$units/gedenkor-notify.service" ||
    fail "service ExecStart: $(grep ^ExecStart= "$units/gedenkor-notify.service")"
mkdir -p "$work/control" "$work/units" "$work/run"
chmod 700 "$work/run"
dpkg-deb -e "$deb" "$work/control"
# (debhelper's snippet may enable it again only where it was enabled before: was-enabled.)
for script in "$work"/control/p*; do
    enables=$(grep -c -- '--user enable' "$script")
    guarded=$(grep -B2 -- '--user enable' "$script" | grep -c 'was-enabled')
    [ "$enables" = "$guarded" ] || fail "$(basename "$script") enables a user unit: $(grep -B3 -- '--user enable' "$script")"
done
for unit in gedenkor-notify.service gedenkor-sync.service; do
    sed "s#^ExecStart=/usr/bin/#ExecStart=$usr/bin/#" "$units/$unit" >"$work/units/$unit"
done
cp "$units/gedenkor-notify.timer" "$work/units/"
(cd / && XDG_RUNTIME_DIR=$work/run MANPATH=$usr/share/man systemd-analyze verify --user \
    "$work/units/gedenkor-notify.service" "$work/units/gedenkor-notify.timer" "$work/units/gedenkor-sync.service") \
    >"$work/verify" 2>&1 &&
    [ ! -s "$work/verify" ] || fail "systemd-analyze verify: $(cat "$work/verify")"
calendar=$(sed -n 's/^OnCalendar=//p' "$units/gedenkor-notify.timer")
systemd-analyze calendar "$calendar" >"$work/calendar" 2>&1 || fail "OnCalendar=$calendar: $(cat "$work/calendar")"

# The user's documentation: the quick start and the guides, German, in the package's doc
# folder (dh_compress may have compressed the longer ones).
for guide in schnellstart server statusleiste installation; do
    f=$usr/share/doc/gedenkor/$guide.md
    [ -f "$f" ] || f=$f.gz
    [ -f "$f" ] || { fail "no $guide.md in /usr/share/doc/gedenkor"; continue; }
    zcat -f "$f" | head -1 | grep -q '^# ' || fail "$guide.md does not open with its title"
done
zcat -f "$usr/share/doc/gedenkor/schnellstart.md"* | grep -q 'gedenkor-notify.timer' || fail "the quick start does not name the timer"
# Every link from one guide to another leads to a file of the doc folder under that name.
for f in "$usr"/share/doc/gedenkor/*.md*; do
    for target in $(zcat -f "$f" | grep -o '](\([^)#:]*\.md\))' | sed 's/^](//; s/)$//'); do
        [ -f "$usr/share/doc/gedenkor/$target" ] || fail "$(basename "$f") links $target, which the package lacks under that name"
    done
done

# The status bar module on the path, with its page; a list it cannot read is not status 0.
waybar=$usr/bin/gedenkor-waybar
[ -x "$waybar" ] || fail "no executable $waybar"
[ -f "$usr/share/man/man1/gedenkor-waybar.1.gz" ] || fail "no manual page of gedenkor-waybar"
XDG_DATA_HOME=$work/leer "$waybar" --file "$work/fehlt.dat" >"$work/waybar.out" 2>"$work/waybar.err"
[ $? -ne 0 ] || fail "gedenkor-waybar on a missing list: status 0"
grep -q "nicht gefunden" "$work/waybar.err" || fail "gedenkor-waybar on a missing list: $(cat "$work/waybar.err")"
XDG_DATA_HOME=$work/xdg "$waybar" --date 2024-03-13 >"$work/waybar.out" 2>"$work/waybar.err" ||
    fail "gedenkor-waybar on the list: $(cat "$work/waybar.err")"
grep -q '"class":' "$work/waybar.out" || fail "gedenkor-waybar: $(cat "$work/waybar.out")"

# The relations: Qt's own German texts recommended, not required; what the verbs can use
# suggested.
dpkg-deb -f "$deb" Depends | grep -q qt6-translations-l10n && fail "qt6-translations-l10n is a Depends, not a Recommends"
dpkg-deb -f "$deb" Recommends | grep -q qt6-translations-l10n || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
for s in jq notification-daemon radicale; do
    dpkg-deb -f "$deb" Suggests | grep -qw "$s" || fail "Suggests lacks $s: $(dpkg-deb -f "$deb" Suggests)"
done

[ "$fails" = 0 ] && echo "package checks passed: $(basename "$deb"), $(grep -c '^[IP]:' "$work/package.log") lintian informations"
exit $((fails > 0))
