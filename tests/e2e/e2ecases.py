# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
# Named cases for the end-to-end scripts written in Python, as testlib.sh's test_case runs
# them in the shell ones: a failure line names its case, each case ends with "ok - NAME" or
# "not ok - NAME", and GEDENKOR_TEST_CASE (a shell pattern) runs only the cases whose names
# contain it; the others print "skip - NAME".
import fnmatch
import os
import sys

failures = []
_run = 0
_skipped = 0


def selected(name):
    pattern = os.environ.get("GEDENKOR_TEST_CASE", "")
    return not pattern or fnmatch.fnmatchcase(name, f"*{pattern}*")


def fail(name, why):
    failures.append(f"{name}: {why}")
    print(f"FAIL: {name}: {why}")


def run_case(name, body, *args):
    """Runs body(name, *args) as the case NAME, unless GEDENKOR_TEST_CASE leaves it out."""
    global _run, _skipped
    if not selected(name):
        print(f"skip - {name}")
        _skipped += 1
        return
    _run += 1
    before = len(failures)
    body(name, *args)
    print(("ok - " if len(failures) == before else "not ok - ") + name)


def passed(what):
    """The end of a script: its status says whether any case failed."""
    if _run == 0 and _skipped:
        print(f"no case of {what} matches GEDENKOR_TEST_CASE={os.environ.get('GEDENKOR_TEST_CASE', '')}")
    elif not failures:
        print(f"all {what} checks passed")
    sys.exit(1 if failures else 0)
