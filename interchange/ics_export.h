// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The anniversaries as an iCalendar file (RFC 5545) that calendar programs and phones import
// or subscribe to: one yearly all-day event per entry, on exactly the days the check reports it.
#pragma once

#include <QDateTime>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class EntryFile;

// What the calendar leaves out of an entry: the whole entry when the check never reports it
// (day 0, month 13, text), or only its reminder when the day it would come on lies before
// 1 January of the year 1, which no calendar holds.
struct SkippedEntry {
    std::size_t lineNumber = 0;  // 1 for the first line of the file
    std::string line;            // CP850, as read
    bool reminderOnly = false;   // true: the event is there, without its reminder
};

// What was left out and why, one German sentence (UTF-8) naming the line; the line is shown
// as messages show values (MessageValue: cut at 60 characters, no control characters).
std::string SkippedMessage(const SkippedEntry& skipped);

struct CalendarExport {
    std::string text;  // the iCalendar file, UTF-8 with CR LF line ends
    std::size_t events = 0;
    std::vector<SkippedEntry> skipped;
};

// stamp is the moment of the export (DTSTAMP); everything else depends on the lines only, so
// the same file exports to the same events, with the same UIDs, every time.
CalendarExport ExportCalendar(const std::vector<std::string>& lines, const QDateTime& stamp);

// The same calendar, written piece by piece (pieces of about 64 KiB) to out while the data
// file is read, so that memory does not grow with the length of the list (it grows only with
// the groups of entries that agree in surname, first name, kind, day and month). The file is
// read three times through its one descriptor, four when such a group stands out of the order
// of its lines: the running numbers of their UIDs need all of them. out returns false when a
// write failed; the export then stops. Each skipped entry goes to onSkipped as it is met.
struct StreamedCalendar {
    std::size_t events = 0;
    std::size_t skipped = 0;           // entries without an event
    std::size_t remindersLeftOut = 0;  // events without their reminder
    bool written = true;               // false: out refused a piece, the calendar is incomplete
};
using CalendarSink = std::function<bool(std::string_view bytes)>;
using SkippedSink = std::function<void(const SkippedEntry&)>;
StreamedCalendar StreamCalendar(const EntryFile& file, const QDateTime& stamp, const CalendarSink& out,
                                const SkippedSink& onSkipped);

// One event as a calendar server keeps it: a calendar of its own, named after the UID.
struct CalendarEvent {
    std::string uid;
    std::string summary;  // UTF-8, for messages
    std::string text;     // a VCALENDAR holding just this VEVENT, as ExportCalendar writes it
};

struct CalendarEvents {
    std::vector<CalendarEvent> events;  // in the order of the lines
    std::vector<SkippedEntry> skipped;
};

// The events of ExportCalendar one by one, with the same UIDs.
CalendarEvents ExportEvents(const std::vector<std::string>& lines, const QDateTime& stamp);

// Whether a UID is of the form the export gives its events; other events are not ours.
bool IsExportedUid(const std::string& uid);
