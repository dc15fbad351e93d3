#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#
# What ships is what the verb table writes: the page gedenkor-cli(1) with its options parts,
# and the bash and zsh completions, each as gedenkor-cli-docs wrote it at this build.
set -u
source_dir=$1
generated=$2
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

for pair in "docs/man/gedenkor-cli.1.in:gedenkor-cli.1.in" "resources/completion/gedenkor-cli.bash:gedenkor-cli.bash" \
    "resources/completion/_gedenkor-cli:_gedenkor-cli"; do
    shipped=$source_dir/${pair%%:*}
    written=$generated/${pair#*:}
    [ -s "$written" ] || { fail "the build wrote no $written"; continue; }
    diff -u "$shipped" "$written" >"$generated/${pair#*:}.diff" ||
        fail "${pair%%:*} is not what the verb table writes (run: cmake --build build --target update-cli-docs):
$(head -40 "$generated/${pair#*:}.diff")"
done
[ "$fails" = 0 ] && echo "the page's options and the completions are the verb table's"
exit $((fails > 0))
