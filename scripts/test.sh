#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Installs what is missing, builds and runs every test: once as built for users, once
# under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, then each fuzz
# target for a short while (GEDENKOR_FUZZ_SECONDS, default 15); the Debian package is built
# and tried (tests/package/package_test.sh). Most tests wait (for a
# server, an X event, a time-out) rather than compute, so the builds that come later run
# meanwhile, at the lowest priority, in the processor time the tests leave. The time limits
# waited out on the real clock (label slow) are left out: the other tests prove them on a
# sped-up clock, and `ctest -L slow` runs them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# The tests start the servers they need (an X server, a session bus, dunst, radicale): the
# desktop of the caller is no part of the run, as on a build machine and in CI.
unset DISPLAY WAYLAND_DISPLAY
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
logs=$(mktemp -d)
jobs=$(nproc)
# Twice as many tests at once as there are processors keeps the processors busy.
test_jobs=$((jobs * 2))
fuzz_seconds=${GEDENKOR_FUZZ_SECONDS:-15}
# Each step's heading names the seconds since the start, so that a slow step shows.
started=$SECONDS
step() { echo "== $* ($((SECONDS - started)) s)"; }
background=()
trap 'for p in "${background[@]}"; do kill -- "-$p" 2>/dev/null; done' EXIT
# later NAME COMMAND...: runs the command in the background at the lowest priority, its output
# in $logs/NAME; finish NAME waits for it and shows the output, failing with it.
declare -A pids
later() {
    local name=$1
    shift
    setsid nice -n 19 "$@" >"$logs/$name" 2>&1 &
    pids[$name]=$!
    background+=($!)
}
finish() {
    local ok=0
    # Now that it is waited for, it runs at the ordinary priority (where the user may raise
    # it: root can, others keep 19).
    renice -n 0 -g "${pids[$1]}" >/dev/null 2>&1 || true
    wait "${pids[$1]}" || ok=$?
    cat "$logs/$1"
    [ "$ok" = 0 ] || { echo "FAILED: $1 (status $ok)"; exit 1; }
}

step "build"
"$root/scripts/build.sh" build

step "test; meanwhile the Debian package (built, lintian, unpacked and run) and the sanitizer build"
# The package's own test run is left out here: at the lowest priority, beside the other
# tests, its time-bound tests (test_link_race, e2e_cli) ran out of time. scripts/package.sh
# runs it.
later package env DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck bash "$root/tests/package/package_test.sh"
later sanitize "$root/scripts/build.sh" build-sanitize -DGEDENKOR_SANITIZE=ON -DGEDENKOR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
(cd "$root/build" && ctest --output-on-failure -j"$test_jobs" -LE slow)

step "the sanitizer build; then its tests under ASan, UBSan and LSan, meanwhile the fuzz targets' build"
finish sanitize
# The fuzz targets need clang (libFuzzer); they alone are built with it.
later fuzz bash -c "cmake -S '$root' -B '$root/build-fuzz' -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DGEDENKOR_FUZZ=ON \
    -DGEDENKOR_SANITIZE=ON -DGEDENKOR_BENCH=OFF -DGEDENKOR_FUZZ_SECONDS=$fuzz_seconds >/dev/null &&
    cmake --build '$root/build-fuzz' --target fuzz_targets -- -j$jobs"
# verify_asan_link_order=0: end-to-end tests run the programs under faketime, which
# preloads itself ahead of the sanitizer runtime. scripts/lsan.supp names the leaks of Qt
# and the libraries below it, nothing of ours.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:verify_asan_link_order=0
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build-sanitize" && ctest --output-on-failure -j"$test_jobs" -LE slow)

step "fuzz targets, $fuzz_seconds s each (clang, libFuzzer, ASan and UBSan)"
finish fuzz
(cd "$root/build-fuzz" && ctest --output-on-failure -j"$jobs" -L fuzz)

step "the Debian package"
finish package
background=()
step "all tests passed"
