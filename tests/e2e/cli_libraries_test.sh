#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# gedenkor-cli loads nothing but the C library and the C++ runtime for the verbs that need only
# the program's core: no Qt, ICU, glib, libical, libcurl, libxml2 or D-Bus. The dynamic loader
# says what it loads (LD_DEBUG=libs: one "calling init" line per library, dlopen() included).
# The verbs that need those libraries run in gedenkor-cli-helper, which gedenkor-cli becomes
# by exec(): the same process, the same arguments, the same exit status.
set -u
cli=$1
data=$2
. "$(dirname "$0")/testlib.sh"

# In a sanitizer build, LeakSanitizer stops a process that runs under ptrace (strace) or
# without /proc; leaks are not this test's question.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"

heavy='libQt|libicu|libglib|libgobject|libical|libcurl|libxml2|libdbus|libsystemd'

# loaded STATUS ARGS...: runs gedenkor-cli under LD_DEBUG=libs; the libraries it initialised
# go to $work/libs, its own stderr to $work/err.
loaded() {
    local want=$1
    shift
    LD_DEBUG=libs "$cli" "$@" >"$work/out" 2>"$work/debug"
    local got=$?
    [ "$got" = "$want" ] || fail "gedenkor-cli $* exited $got, expected $want ($(grep -v '^ *[0-9]*:' "$work/debug" | head -c 300))"
    grep -o 'calling init: .*' "$work/debug" | sed 's/calling init: //' >"$work/libs"
    grep -v '^ *[0-9]*:' "$work/debug" >"$work/err"
}

printf 'Muster;Otto;Geburtstag;05;02;1960;60;1\r\n' >"$work/none.dat"

# Every road through gedenkor-cli that needs only the core, with the status it ends in.
core_roads() {
    while IFS='|' read -r name status args; do
        # shellcheck disable=SC2086 # the arguments of a row are words
        eval "set -- $args"
        loaded "$status" "$@"
        [ -s "$work/libs" ] || fail "$name: the loader said nothing (LD_DEBUG not understood?)"
        grep -Eq "$heavy" "$work/libs" && fail "$name: gedenkor-cli loaded $(grep -E "$heavy" "$work/libs" | tr '\n' ' ')"
    done <<ROWS
check with hits|0|check --date 2024-03-13 --file "$data/check-2024-03-13.dat"
check with nothing due|0|check --date 2023-12-15 --file "$work/none.dat"
check of a missing file|1|check --file "$work/fehlt.dat"
check with a bad date|2|check --date 2024-02-30
check as JSON|0|check --json --date 2024-03-13 --file "$data/check-2024-03-13.dat"
upcoming|0|upcoming --days 366 --date 2024-03-13 --file "$data/check-2024-03-13.dat"
upcoming as JSON|0|upcoming --json --date 2024-03-13 --file "$data/check-2024-03-13.dat"
help of the program|0|--help
help of a verb of the helper|0|export-ics --help
wrong arguments of a verb of the helper|2|import-vcard --datum 1
no verb|2|
ROWS
}
test_case "every road that needs only the core loads no Qt, ICU, glib, libical, libcurl, libxml2, D-Bus" core_roads

# The yardstick: a verb of the helper does load them, in the same process.
yardstick() {
    loaded 0 export-ics --file "$work/none.dat"
    grep -q 'libQt6Core' "$work/libs" || fail "export-ics: Qt not seen, so the rows above prove nothing ($(tr '\n' ' ' <"$work/libs"))"
    grep -q 'libical' "$work/libs" || fail "export-ics: libical not seen"
    grep -q 'BEGIN:VCALENDAR' "$work/out" || fail "export-ics through gedenkor-cli wrote no calendar"
}
test_case "the yardstick: a verb of the helper loads them, in the same process" yardstick

# exec(), not a child: traced without following children, the one process runs the helper
# itself and ends with its status.
exec_not_child() {
    if strace -o "$work/trace" -e trace=execve,clone,clone3,fork,vfork "$cli" export-ics --file "$work/fehlt.dat" \
        >"$work/out" 2>"$work/err"; then
        fail "export-ics of a missing file succeeded"
    fi
    grep -q 'execve("[^"]*/gedenkor-cli-helper", \[[^]]*"export-ics", "--file", "'"$work"'/fehlt.dat"\]' "$work/trace" ||
        fail "gedenkor-cli did not become the helper with the same arguments: $(cat "$work/trace")"
    # A new process is a fork, a vfork or spawn (CLONE_VFORK), or a clone without shared
    # memory; threads, and the tracer that LeakSanitizer starts at the end of a sanitizer
    # build, share it.
    grep -E '^(fork|vfork)\(|^clone3?\(' "$work/trace" | grep -Ev 'CLONE_VM' >"$work/spawned"
    grep -E '^clone3?\(.*CLONE_VFORK' "$work/trace" >>"$work/spawned"
    [ -s "$work/spawned" ] && fail "gedenkor-cli started another process: $(cat "$work/spawned")"
    grep -q '+++ exited with 1 +++' "$work/trace" || fail "the helper's status did not come back: $(tail -1 "$work/trace")"
    grep -q 'nicht gefunden' "$work/err" || fail "the helper's message did not come back: $(cat "$work/err")"
}
test_case "exec(), not a child: the one process runs the helper and ends with its status" exec_not_child

# The loader looks for libraries only where the system keeps them, never in the current folder
# (a library path of "" or "::" means the current folder).
library_path() {
    for program in "$cli" "$(dirname "$cli")/gedenkor-cli-helper"; do
        strace -o "$work/opens" -e trace=openat,open "$program" --version >/dev/null 2>&1
        grep -E '^open(at)?\((AT_FDCWD, )?"[^/]' "$work/opens" &&
            fail "$(basename "$program") looked for files in the current folder: $(grep -cE '"[^/]' "$work/opens") times"
    done
}
test_case "the loader never looks for libraries in the current folder" library_path

# Without its helper, gedenkor-cli still checks, and says which program is missing.
no_helper() {
    mkdir "$work/alone"
    cp "$cli" "$work/alone/gedenkor-cli"
    run 0 "$work/alone/gedenkor-cli" check --date 2024-03-13 --file "$data/check-2024-03-13.dat"
    run 1 "$work/alone/gedenkor-cli" export-ics --file "$work/none.dat"
    grep -q "$work/alone/gedenkor-cli-helper" "$work/err" || fail "missing helper not named: $(cat "$work/err")"
}
test_case "without its helper, gedenkor-cli still checks, and says which program is missing" no_helper

# A wrong helper never makes the two start each other for ever: the verb is handed on once at
# most (a script as the helper adds its own exec), then one line and status 1; strace follows
# every exec, and timeout cuts a loop.
wrong_helper() {
    helper=$(dirname "$cli")/gedenkor-cli-helper
    while IFS='|' read -r name make verb pattern; do
        rm -rf "$work/wrong" && mkdir "$work/wrong"
        eval "$make"
        timeout 20 strace -f -o "$work/trace" -e trace=execve "$work/wrong/gedenkor-cli" "$verb" --file "$work/none.dat" \
            >"$work/out" 2>"$work/err"
        status=$?
        [ "$status" = 1 ] || fail "$name: status $status, expected 1 ($(head -c 300 "$work/err"))"
        [ "$(grep -c 'execve(' "$work/trace")" -le 3 ] || fail "$name: $(grep -c 'execve(' "$work/trace") execs"
        [ "$(wc -l <"$work/err")" = 1 ] && grep -q "^gedenkor-cli: .*$pattern" "$work/err" ||
            fail "$name: $(head -c 300 "$work/err")"
    done <<ROWS
the helper a copy of gedenkor-cli|cp "$cli" "$work/wrong/gedenkor-cli"; cp "$cli" "$work/wrong/gedenkor-cli-helper"|export-ics|"$work/wrong/gedenkor-cli-helper" ist nicht gedenkor-cli-helper
the helper a link to gedenkor-cli|cp "$cli" "$work/wrong/gedenkor-cli"; ln -s gedenkor-cli "$work/wrong/gedenkor-cli-helper"|export-ics|ist nicht gedenkor-cli-helper, sondern startet gedenkor-cli wieder
the helper a script that starts gedenkor-cli|cp "$cli" "$work/wrong/gedenkor-cli"; printf '#!/bin/sh\\nexec "%s/wrong/gedenkor-cli" "\$@"\\n' "$work" >"$work/wrong/gedenkor-cli-helper"; chmod +x "$work/wrong/gedenkor-cli-helper"|export-ics|ist nicht gedenkor-cli-helper
gedenkor-cli a copy of the helper|cp "$helper" "$work/wrong/gedenkor-cli"; cp "$helper" "$work/wrong/gedenkor-cli-helper"|check|Der Befehl "check" fehlt in gedenkor-cli-helper
ROWS
}
test_case "a wrong helper never makes the two start each other for ever" wrong_helper

# Where the program cannot learn its own folder (no /proc), it starts nothing, least of all a
# program of the helper's name in the current folder.
no_proc() {
    mkdir "$work/here"
    printf '#!/bin/sh\ntouch "%s/ran"\n' "$work" >"$work/here/gedenkor-cli-helper"
    chmod +x "$work/here/gedenkor-cli-helper"
    if unshare -m true 2>/dev/null; then
        unshare -m sh -c 'mount -t tmpfs none /proc && cd "$1" && exec "$2" export-ics --file "$3"' sh \
            "$work/here" "$cli" "$work/none.dat" >"$work/out" 2>"$work/err"
        status=$?
        [ -e "$work/ran" ] && fail "without /proc, a gedenkor-cli-helper in the current folder was started"
        [ "$status" = 1 ] || fail "without /proc: status $status, expected 1"
        grep -q "Der Ordner des Programms ist unbekannt" "$work/err" || fail "without /proc: $(cat "$work/err")"
        # ... while a verb given its data file does not need to know the program's folder. (Not
        # in a sanitizer build: its runtime reads its options from /proc/self/environ, so without
        # /proc LeakSanitizer runs whatever ASAN_OPTIONS says, and cannot work there.)
        verbs="check upcoming"
        if ldd "$cli" | grep -q libasan; then
            verbs=
            echo "skipped in a sanitizer build: the check without /proc"
        fi
        for verb in $verbs; do
            unshare -m sh -c 'mount -t tmpfs none /proc && exec "$1" "$2" --date 2024-03-13 --file "$3"' sh \
                "$cli" "$verb" "$data/check-2024-03-13.dat" >"$work/out" 2>"$work/err" ||
                fail "$verb --file without /proc: $(cat "$work/err")"
        done
    else
        echo "skipped: no mount namespace here for the check without /proc"
    fi
}
test_case "where the program cannot learn its own folder (no /proc), it starts nothing" no_proc

passed cli_libraries
