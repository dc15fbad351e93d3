#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Runs test programs under strace and fails when one of them touches a file outside the
# temporary folders it was given: any write, creation, removal or renaming outside them, and
# any look at a data file (GEDENKOR.DAT or its hidden temporary files) anywhere else, such
# as the one beside the test program. Reading the system's libraries, fonts and
# translations is fine, and so is the font library refreshing its system cache. $@: the test programs.
set -u
. "$(dirname "$0")/../e2e/testlib.sh"
command -v strace >/dev/null || fatal "strace missing (scripts/setup.sh installs it)"
# In a sanitizer build, LeakSanitizer stops a process that runs under ptrace; the files a
# test touches are this script's question, not its leaks (the plain run of each test checks those).
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"

for program in "$@"; do
    name=$(basename "$program")
    mkdir -p "$work/$name/tmp"
    trace=$work/$name.trace
    QT_QPA_PLATFORM=offscreen TMPDIR=$work/$name/tmp HOME=$work/$name strace -f -qq -y -e trace=%file -o "$trace.raw" "$program" \
        >"$work/$name.out" 2>&1 || fail "$name failed: $(grep -m 3 FAIL "$work/$name.out")"
    [ -s "$trace.raw" ] || { fail "$name: no trace (strace cannot trace here?)"; continue; }
    # The writers make, rename and lock files relative to a folder's descriptor (openat,
    # renameat): strace -y shows the descriptor's path, which goes in front of the name.
    perl -pe 's/\b\d+<([^>]*)>, "([^"\/][^"]*|)"/"$1\/$2"/g' "$trace.raw" >"$trace"
    # The first quoted argument of every call that names a path.
    grep -E 'O_WRONLY|O_RDWR|O_CREAT|(^[0-9]+ +)(mkdir|mkdirat|unlink|unlinkat|rmdir|rename|renameat2?|creat|link|linkat|symlink|symlinkat|truncate|chmod|fchmodat|chown|utimensat)\(' "$trace" \
        | grep -oE '"[^"]*"' | head -n 100000 | tr -d '"' | sort -u >"$work/$name.writes"
    grep -oE '"[^"]*GEDENKOR\.DAT[^"]*"' "$trace" | tr -d '"' | sort -u >"$work/$name.data"
    while read -r path; do
        case $path in
            # Fontconfig refreshes its system cache when fonts were installed meanwhile:
            # the font library's business, not the test's.
            "$work"/*|/dev/*|/proc/*|/var/cache/fontconfig/*) ;;
            *) fail "$name writes outside its temporary folder: $path" ;;
        esac
    done <"$work/$name.writes"
    while read -r path; do
        case $path in
            "$work"/*) ;;
            *) fail "$name looks at a data file outside its temporary folder: $path" ;;
        esac
    done <"$work/$name.data"
done
passed "stay-in-temp"
