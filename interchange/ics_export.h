// The anniversaries as an iCalendar file (RFC 5545) that calendar programs and phones import
// or subscribe to: one yearly all-day event per entry, on exactly the days the check reports it.
#pragma once

#include <QDateTime>
#include <cstddef>
#include <string>
#include <vector>

// A line whose day or month the check never reports (day 0, month 13, text): no event.
struct SkippedEntry {
    std::size_t lineNumber = 0;  // 1 for the first line of the file
    std::string line;            // CP850, as read
};

// Why the line gives no event, one German sentence (UTF-8) naming it.
std::string SkippedMessage(const SkippedEntry& skipped);

struct CalendarExport {
    std::string text;  // the iCalendar file, UTF-8 with CR LF line ends
    std::size_t events = 0;
    std::vector<SkippedEntry> skipped;
};

// stamp is the moment of the export (DTSTAMP); everything else depends on the lines only, so
// the same file exports to the same events, with the same UIDs, every time.
CalendarExport ExportCalendar(const std::vector<std::string>& lines, const QDateTime& stamp);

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
