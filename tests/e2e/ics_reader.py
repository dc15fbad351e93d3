#!/usr/bin/python3
"""Reads an export of gedenkor-cli with python3-icalendar and dateutil, as a calendar program
would, and holds it against the check: in the given years every event falls on exactly the
days on which `gedenkor-cli check --date` says "hat heute", and every alarm comes DaysAhead
days before.

Usage: ics_reader.py CLI DATAFILE ICSFILE YEAR...   (exit status 0 when all agree)
"""
import datetime
import re
import subprocess
import sys

import icalendar
from dateutil.rrule import rrulestr

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def entries_of(datafile):
    """Summary as the export writes it -> DaysAhead, for the plain lines of the test file."""
    out = {}
    with open(datafile, "rb") as f:
        for line in f.read().decode("cp850").split("\r\n"):
            if not line:
                continue
            surname, first, kind, day, month, _year, ahead, _back = line.split(";")
            if not (1 <= int(day) <= 31 and 1 <= int(month) <= 12):
                continue  # never reported by the check, so not exported
            out[(kind or "Jahrestag") + ": " + (first + " " + surname).strip()] = int(ahead)
    return out


def check_form(raw):
    if not raw.endswith(b"\r\n"):
        fail("file does not end in CR LF")
    for line in raw.split(b"\r\n")[:-1]:
        if len(line) > 75 or b"\n" in line or b"\r" in line:
            fail("line not folded or with a bare line end: %r" % line)
        try:
            line.decode("utf-8")
        except UnicodeDecodeError:
            fail("a fold splits a UTF-8 character: %r" % line)


def heute(cli, datafile, day):
    out = subprocess.run([cli, "check", "--date", day.isoformat(), "--file", datafile],
                         capture_output=True, check=True, text=True).stdout.splitlines()
    found = set()
    for name, detail in zip(out[0::2], out[1::2]):
        m = re.match(r"hat heute \(\w+\) (.*) ! \(", detail)
        if m:
            kind = "Jahrestag" if m.group(1) == "irgendeinen Jahrestag" else m.group(1)
            found.add(kind + ": " + name.strip())
    return found


def main(cli, datafile, ics, years):
    with open(ics, "rb") as f:
        raw = f.read()
    check_form(raw)
    calendar = icalendar.Calendar.from_ical(raw)
    events = calendar.walk("VEVENT")
    entries = entries_of(datafile)
    uids = [str(e["UID"]) for e in events]
    if len(set(uids)) != len(uids):
        fail("UIDs not unique: %s" % uids)
    if sorted(str(e["SUMMARY"]) for e in events) != sorted(entries):
        fail("events %s, expected %s" % (sorted(str(e["SUMMARY"]) for e in events), sorted(entries)))

    occurrences = {}
    around = {}
    for e in events:
        summary = str(e["SUMMARY"])
        start = e["DTSTART"].dt
        if isinstance(start, datetime.datetime):
            fail("%s is not an all-day event" % summary)
            continue
        rule = rrulestr(e["RRULE"].to_ical().decode(), dtstart=datetime.datetime.combine(start, datetime.time()))
        for y in years:
            days = rule.between(datetime.datetime(y, 1, 1), datetime.datetime(y, 12, 31), inc=True)
            if len(days) != 1:
                fail("%s: %d days in %d" % (summary, len(days), y))
            for d in days:
                occurrences.setdefault(d.date(), set()).add(summary)
            # The years around, for the probes that fall just outside.
            for d in rule.between(datetime.datetime(y - 1, 12, 1), datetime.datetime(y + 1, 1, 31), inc=True):
                around.setdefault(d.date(), set()).add(summary)
        alarms = e.walk("VALARM")
        ahead = entries.get(summary, 0)
        if ahead > 0:
            if len(alarms) != 1 or alarms[0]["TRIGGER"].dt != datetime.timedelta(days=-ahead):
                fail("%s: alarm %s, expected %d days before" % (summary, [a.get("TRIGGER") for a in alarms], ahead))
        elif alarms:
            fail("%s: an alarm with DaysAhead %d" % (summary, ahead))

    # Each day with an event, and the day before it (when nothing may be "heute").
    probes = set(occurrences) | {d - datetime.timedelta(days=1) for d in occurrences}
    for day in sorted(probes):
        expected = around.get(day, set())
        got = heute(cli, datafile, day)
        if got != expected:
            fail("%s: check says heute for %s, the calendar has %s" % (day, sorted(got), sorted(expected)))
    print("%d events, %d days compared" % (len(events), len(probes)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], [int(y) for y in sys.argv[4:]]))
