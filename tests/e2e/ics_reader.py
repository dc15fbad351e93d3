#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
"""Reads an export of gedenkor-cli with two independent readers, python3-icalendar (with
dateutil) and python3-vobject, as calendar programs would, and holds it against the check:
in the given years every event falls on exactly the days on which `gedenkor-cli check --date`
says "hat heute", and every alarm comes DaysAhead days before.

Usage: ics_reader.py CLI DATAFILE ICSFILE YEAR...   (exit status 0 when all agree)
       ics_reader.py --every-line CLI DATAFILE ICSFILE STDERR
           for files with one entry per year and many DaysAhead: both readers take the file,
           each event starts on the day the check reports for its stored year (asked of the
           check on a sample of them), its alarm is there exactly when a calendar can hold it,
           and the export's stderr names exactly the lines whose alarm it left out.
"""
import datetime
import re
import subprocess
import sys

import icalendar
import vobject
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


def both_readers(raw):
    """The events as python3-icalendar reads them, after python3-vobject has read them too."""
    calendar = icalendar.Calendar.from_ical(raw)
    v = vobject.readOne(raw.decode("utf-8"))
    for e in v.contents.get("vevent", []):
        summary = e.summary.value
        if not isinstance(e.dtstart.value, datetime.date) or isinstance(e.dtstart.value, datetime.datetime):
            fail("vobject: %s is not an all-day event" % summary)
        rules = e.getrruleset()
        if rules is None or not rules[0:1]:
            fail("vobject: %s has no days" % summary)
        for a in e.contents.get("valarm", []):
            if not isinstance(a.trigger.value, datetime.timedelta):
                fail("vobject: %s: alarm %r" % (summary, a.trigger.value))
    if len(v.contents.get("vevent", [])) != len(calendar.walk("VEVENT")):
        fail("the readers see different numbers of events")
    return calendar


def main(cli, datafile, ics, years):
    with open(ics, "rb") as f:
        raw = f.read()
    check_form(raw)
    calendar = both_readers(raw)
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


def number(text):
    """A number field as the check reads it: blanks around, a sign, "$" for hexadecimal, else 0."""
    t = text.strip(" ")
    m = re.fullmatch(r"([+-]?)(\$[0-9A-Fa-f]+|[0-9]+)", t)
    if not m:
        return 0
    v = int(m.group(2)[1:], 16) if m.group(2).startswith("$") else int(m.group(2))
    v = -v if m.group(1) == "-" else v
    return v if -2 ** 31 <= v < 2 ** 31 else 0


def checked_day(year, month, day):
    """The day the check looks at: a day past the end of its month runs on into the next."""
    return datetime.date(year, month, 1) + datetime.timedelta(days=day - 1)


def every_line(cli, datafile, ics, stderr):
    with open(ics, "rb") as f:
        raw = f.read()
    check_form(raw)
    events = both_readers(raw).walk("VEVENT")
    with open(datafile, "rb") as f:
        lines = [l for l in f.read().decode("cp850").split("\r\n") if l]
    if len(events) != len(lines):
        fail("%d events for %d lines" % (len(events), len(lines)))
    sample = []
    left_out = set()
    for n, (line, e) in enumerate(zip(lines, events)):
        _, _, _, day, month, year, ahead, _ = line.split(";")
        y = number(year)
        start = checked_day(y if 1 <= y <= 9999 else 2000, number(month), number(day))
        if e["DTSTART"].dt != start or isinstance(e["DTSTART"].dt, datetime.datetime):
            fail("%s: starts %r, expected %s" % (line, e["DTSTART"].dt, start))
        rule = rrulestr(e["RRULE"].to_ical().decode(), dtstart=datetime.datetime.combine(start, datetime.time()))
        if rule[0].date() != start:
            fail("%s: the rule begins on %s" % (line, rule[0]))
        a = number(ahead)
        want = a if 0 < a <= start.toordinal() - 1 else 0
        alarms = e.walk("VALARM")
        got = -alarms[0]["TRIGGER"].dt.days if alarms else 0
        if got != want:
            fail("%s: alarm %d days before, expected %d" % (line, got, want))
        if a > 0 and want == 0:
            left_out.add(n + 1)
        if (n % 250 == 0 or y in (1, 2, 3000, 3001, 9999)) and a >= 0:
            sample.append((start, e))
    # The check says "heute" on those days (not in December 9999, where January lies past 9999;
    # an entry whose DaysAhead is below 0 it reports not even on its day).
    for start, e in sample:
        if start >= datetime.date(9999, 12, 1):
            continue
        if str(e["SUMMARY"]) not in heute(cli, datafile, start):
            fail("%s: the check does not report %s" % (start, e["SUMMARY"]))
    with open(stderr, encoding="utf-8") as f:
        named = {int(m.group(1)) for m in re.finditer(r"Zeile (\d+) ohne Erinnerung exportiert", f.read())}
    if named != left_out:
        fail("stderr names lines %s, alarms left out of %s" % (sorted(named)[:10], sorted(left_out)[:10]))
    print("%d events read by both readers, %d alarms left out, %d days asked of the check"
          % (len(events), len(left_out), len(sample)))
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1] == "--every-line":
        sys.exit(every_line(*sys.argv[2:6]))
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], [int(y) for y in sys.argv[4:]]))
