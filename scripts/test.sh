#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Installs what is missing, builds and runs every test: once as built for users, once
# under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, then each fuzz
# target for a short while (GEDENKOR_FUZZ_SECONDS, default 15). Between the first two it
# builds the Debian package and tries it (tests/package/package_test.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
jobs=$(nproc)
# Most tests wait (for a server, an X event, a time-out, the check mode's pause) rather than
# compute: twice as many at once as there are processors keeps the processors busy.
test_jobs=$((jobs * 2))
# Each step's heading names the seconds since the start, so that a slow step shows.
started=$SECONDS
step() { echo "== $* ($((SECONDS - started)) s)"; }

step "build and test"
"$root/scripts/build.sh" build
(cd "$root/build" && ctest --output-on-failure -j"$test_jobs")

step "Debian package: built (without the tests inside it, which ran just above), lintian, unpacked and run"
bash "$root/tests/package/package_test.sh"

step "build and test under ASan, UBSan and LSan"
"$root/scripts/build.sh" build-sanitize -DGEDENKOR_SANITIZE=ON -DGEDENKOR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
# verify_asan_link_order=0: end-to-end tests run the programs under faketime, which
# preloads itself ahead of the sanitizer runtime. scripts/lsan.supp names the leaks of Qt
# and the libraries below it, nothing of ours.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:verify_asan_link_order=0
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$root/build-sanitize" && ctest --output-on-failure -j"$test_jobs")

fuzz_seconds=${GEDENKOR_FUZZ_SECONDS:-15}
step "fuzz targets, $fuzz_seconds s each (clang, libFuzzer, ASan and UBSan)"
cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DGEDENKOR_FUZZ=ON \
    -DGEDENKOR_SANITIZE=ON -DGEDENKOR_BENCH=OFF -DGEDENKOR_FUZZ_SECONDS="$fuzz_seconds" >/dev/null
cmake --build "$root/build-fuzz" --target fuzz_targets -- -j"$jobs"
(cd "$root/build-fuzz" && ctest --output-on-failure -j"$jobs" -L fuzz)
step "all tests passed"
