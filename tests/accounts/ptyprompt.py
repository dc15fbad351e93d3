#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Runs a command on a terminal of its own, waits until it shows PROMPT, types KEYS there (a
# Ctrl-C is "\x03") and waits for its end. Prints whether the terminal echoed during the
# prompt and after the end, and how the command ended: "echo-at-prompt=0 echo-after=1
# signal=2". Exit status 1 when the prompt never came.
#   ptyprompt.py PROMPT KEYS COMMAND...
import os
import pty
import select
import sys
import termios
import time

prompt, keys = sys.argv[1].encode(), sys.argv[2].encode().decode("unicode_escape").encode()
pid, fd = pty.fork()
if pid == 0:
    os.execvp(sys.argv[3], sys.argv[3:])
seen = b""
end = time.monotonic() + 20
while prompt not in seen and time.monotonic() < end:
    ready, _, _ = select.select([fd], [], [], 0.2)
    if ready:
        try:
            seen += os.read(fd, 4096)
        except OSError:
            break
if prompt not in seen:
    os.kill(pid, 9)
    os.waitpid(pid, 0)
    sys.exit("the prompt never came; the terminal showed: " + seen.decode(errors="replace"))
echo_at_prompt = int(bool(termios.tcgetattr(fd)[3] & termios.ECHO))
os.write(fd, keys)
_, status = os.waitpid(pid, 0)
echo_after = int(bool(termios.tcgetattr(fd)[3] & termios.ECHO))
how = f"signal={os.WTERMSIG(status)}" if os.WIFSIGNALED(status) else f"status={os.WEXITSTATUS(status)}"
print(f"echo-at-prompt={echo_at_prompt} echo-after={echo_after} {how}")
