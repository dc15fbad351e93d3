#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Alternates two start-up programs, RUNS times each after 5 warm-ups, and prints their
# medians and the ratio. Each run is timed from the fork to the program's exit, which
# comes the moment its window is mapped (bench/shownwatcher.h).
# Usage: startup_ratio.py YARDSTICK PROGRAM [RUNS]
import statistics
import subprocess
import sys
import time

yardstick, program = sys.argv[1], sys.argv[2]
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 60
programs = {"bare Qt window": yardstick, "gedenkor": program}
times = {name: [] for name in programs}
for run in range(runs + 5):
    for name, path in programs.items():
        start = time.perf_counter()
        subprocess.run([path], check=True)
        if run >= 5:  # the first runs warm the caches
            times[name].append((time.perf_counter() - start) * 1000)
for name, t in times.items():
    q = statistics.quantiles(t, n=4)
    print(f"{name:15} median {statistics.median(t):5.1f} ms (quartiles {q[0]:.1f} to {q[2]:.1f}, {len(t)} runs)")
print(f"ratio of the medians: {statistics.median(times['gedenkor']) / statistics.median(times['bare Qt window']):.2f}")
