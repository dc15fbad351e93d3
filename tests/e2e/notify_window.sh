# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# The results window that `notify --fallback-window` opens, for notify_test.sh and
# notify_cases.sh: the real gedenkor, copied beside a data file with a hit due today by the
# system clock (gedenkor /C has no --date), started through a wrapper that notes its process
# id. Sourced after testlib.sh, with DISPLAY set.

# fallback_setup GEDENKOR: the copy in $work/gui and the wrapper $work/gui/show. The data
# file lies beside the copy and in the wrapper's XDG_DATA_HOME, where a build that keeps
# the list in the user's data folder (the Debian package's) looks for it.
fallback_setup() {
    mkdir -p "$work/gui/data/gedenkor"
    cp "$1" "$work/gui/gedenkor"
    printf 'Heute;Hans;Geburtstag;%s;%s;1960;1;1\r\n' "$(date +%d)" "$(date +%m)" >"$work/gui/GEDENKOR.DAT"
    cp "$work/gui/GEDENKOR.DAT" "$work/gui/data/gedenkor/GEDENKOR.DAT"
    printf '#!/bin/sh\necho $$ >"%s/gui/pid"\nXDG_DATA_HOME="%s/gui/data" QT_QPA_PLATFORM=xcb exec "%s/gui/gedenkor" "$@"\n' \
        "$work" "$work" "$work" >"$work/gui/show"
    chmod +x "$work/gui/show"
    rm -f "$work/gui/pid"
}

# fallback_window: true when the results window comes within 20 s; that gedenkor is ended
# and waited for.
fallback_window() {
    local found=1 shown_pid
    window '^Gedenkor  Ausgabe$' 20 >/dev/null && found=0
    shown_pid=$(cat "$work/gui/pid" 2>/dev/null)
    if [ -n "$shown_pid" ]; then
        kill "$shown_pid" 2>/dev/null
        until_true 10 no_window_program || fail "the results window's program did not end"
    fi
    rm -f "$work/gui/pid"
    return $found
}

# no_window_program: no program of $work/gui runs (the wrapper or the gedenkor it became).
# Right after a notify that would have started one this is sure: notify returns only once
# the program is started (posix_spawn waits for its exec).
no_window_program() { ! pgrep -f "$work/gui/" >/dev/null; }
