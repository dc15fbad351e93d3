#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# gedenkor-cli under a process limit: run as another user with prlimit --nproc, a large list
# gets fewer threads or none, and every verb that reads it in stretches still gives what it
# gives without the limit, with status 0 and nothing on stderr. Needs root (the limit counts
# a user's processes and never holds for root); skipped with status 77 otherwise.
set -u
cli=$1
data=$2
. "$(dirname "$0")/testlib.sh"

if [ "$(id -u)" != 0 ]; then
    echo "SKIP: needs root to run gedenkor-cli as another user under a process limit"
    exit 77
fi
command -v setpriv >/dev/null && command -v prlimit >/dev/null || fatal "setpriv or prlimit missing (util-linux)"

# The folder and a copy of the program open to nobody (the build folder may not be).
chmod 755 "$work"
cp "$cli" "$work/gedenkor-cli"
# The sample list doubled to 2^15 copies (13 MB, several stretches), and once more
# (26 MB: the year's entries no longer fit into upcoming's memory, so it reads again and
# makes its texts in batches).
cp "$data/check-2024-03-13.dat" "$work/big.dat"
for _ in $(seq 15); do
    cat "$work/big.dat" "$work/big.dat" >"$work/twice" && mv "$work/twice" "$work/big.dat"
done
cat "$work/big.dat" "$work/big.dat" >"$work/bigger.dat"
chmod 644 "$work/big.dat" "$work/bigger.dat"
# LeakSanitizer (in the sanitizer build) wants a thread of its own at the end.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

# digest LIMIT ARGS...: the status, a digest of stdout and the bytes of stderr of a run as
# nobody, with at most LIMIT processes and threads for that user (none: no limit).
digest() {
    local limit=$1
    shift
    local cap=()
    [ "$limit" != none ] && cap=(prlimit "--nproc=$limit")
    { setpriv --reuid=nobody --regid=nogroup --clear-groups "${cap[@]}" "$work/gedenkor-cli" "$@" \
        2>"$work/err"; echo "status $?" >"$work/status"; } | md5sum | cut -d' ' -f1
    cat "$work/status"
    wc -c <"$work/err"
}

# same_under_limits NAME FILE ARGS: the verb gives the same as nobody without a limit and
# with one, two or three processes and threads.
same_under_limits() {
    local name=$1 file=$2
    eval "set -- $3"
    want=$(digest none "$@" --date 2024-03-13 --file "$work/$file")
    grep -q '^status 0$' <<<"$want" || fatal "$name: fails without a limit: $want $(cat "$work/err")"
    # 1: no thread at all; 2 and 3: one or two, then none.
    for limit in 1 2 3; do
        got=$(digest "$limit" "$@" --date 2024-03-13 --file "$work/$file")
        [ "$got" = "$want" ] || fail "$name, --nproc=$limit: $(tr '\n' ' ' <<<"$got")($(head -c 200 "$work/err"))"
    done
}
mapfile -t rows <<ROWS
check|big.dat|check
check --json|big.dat|check --json
upcoming|big.dat|upcoming
upcoming --json|big.dat|upcoming --json
upcoming of the whole year, in several passes|bigger.dat|upcoming --days 366
ROWS
for r in "${rows[@]}"; do
    IFS='|' read -r name file args <<<"$r"
    test_case "$name" same_under_limits "$name" "$file" "$args"
done

passed thread_limit
