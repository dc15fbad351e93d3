// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The iCalendar export: the event of each entry and the passes over the lines that make
// them (the days are in ics_days, the UIDs in ics_uids, the content lines in ics_lines, the
// sentences on what is left out in ics_skipped).
//
// The text is written here rather than by libical: libical keeps a whole calendar as a tree
// (about 8 KB per event) and cannot write dates after the year 3000 or a date of the year 1.
// The lines are the same, byte for byte, as libical's for every event libical can write
// (a test holds the two side by side).
#include "interchange/ics_export.h"

#include <QDate>
#include <optional>

#include "core/cp850.h"
#include "core/entryfields.h"
#include "core/entrylines.h"
#include "core/fieldrules.h"
#include "core/textbits.h"
#include "interchange/ics_days.h"
#include "interchange/ics_lines.h"
#include "interchange/ics_uids.h"

namespace ics {
namespace {

// The calendar goes out in pieces of about this size.
constexpr std::size_t kPieceSize = std::size_t{1} << 16;

struct EventText {
    std::string uid;
    std::string summary;  // UTF-8
    std::string text;     // BEGIN:VEVENT ... END:VEVENT
};

// The event of a reportable entry. reminderLeftOut is set when DaysAhead asks for a reminder
// that would come before 1 January of year 1.
void MakeEvent(const AnniversaryEntry& e, int day, int month, const std::string& uid, const std::string& stamp,
               EventText& ev, bool& reminderLeftOut) {
    const std::int32_t year = ReadNumber(e.Year);
    const bool hasYear = year >= 1 && year <= 9999;
    const Recurrence rec = RecurrenceOf(day, month, hasYear ? year : kYearlessStart);

    const auto text = &cp850::toPrintableUtf8;
    const std::string kind = e.Kind.empty() ? std::string("Jahrestag") : text(e.Kind);
    const std::string name = Trimmed(text(e.FirstName) + " " + text(e.Surname), " ");
    ev.summary = name.empty() ? kind : kind + ": " + name;
    // The date as stored and as the check shows it, year included.
    std::string description =
        kind + (name.empty() ? "" : " von " + name) + " am " + text(e.Day) + "." + text(e.Month) + "." + text(e.Year);
    if (!rec.runOverNote.empty()) description += "\n" + rec.runOverNote;

    std::string& out = ev.text;
    out.clear();
    out += "BEGIN:VEVENT\r\n";
    AppendText(out, "UID", uid);
    AppendProperty(out, "DTSTAMP", stamp);
    AppendProperty(out, "DTSTART;VALUE=DATE", DateValue(rec.first));
    // An all-day event without an end lasts its one day (RFC 5545 3.6.1): the way to say so
    // on 31 December 9999, whose next day has no date.
    if (rec.first < QDate(9999, 12, 31)) AppendProperty(out, "DTEND;VALUE=DATE", DateValue(rec.first.addDays(1)));
    AppendProperty(out, "RRULE", rec.rule);
    // Readers that know RFC 7529 and those that do not both expand the RRULE above to the
    // same days; two RRULEs would give those that know both every day twice.
    if (!rec.rscale.empty()) AppendProperty(out, "X-GEDENKOR-RRULE", rec.rscale);
    AppendText(out, "SUMMARY", ev.summary);
    AppendText(out, "DESCRIPTION", description);
    AppendProperty(out, "TRANSP", "TRANSPARENT");

    const std::int32_t ahead = ReadNumber(e.DaysAhead);
    // The reminder of the first day must have a day of its own: at most as many days before
    // it as there are from 1 January of year 1.
    const qint64 daysSinceDayOne = rec.first.toJulianDay() - kJulianDayOfDayOne;
    reminderLeftOut = ahead > 0 && ahead > daysSinceDayOne;
    if (ahead > 0 && !reminderLeftOut) {
        out += "BEGIN:VALARM\r\n";
        AppendProperty(out, "ACTION", "DISPLAY");
        AppendProperty(out, "TRIGGER", "-P" + std::to_string(ahead) + "D");
        AppendText(out, "DESCRIPTION", ev.summary);
        out += "END:VALARM\r\n";
    }
    out += "END:VEVENT\r\n";
}

// One round over the lines: calls onLine(lineNumber, line) for each, in file order.
using LineRound = std::function<void(const std::function<void(std::size_t, std::string_view)>&)>;

// The events of the lines, in their order, through onEvent; what is left out through
// onSkipped. Returns false when onEvent did (the export then stops).
bool ForEachEvent(const LineRound& round, std::uint64_t expectedEntries, const QDateTime& stamp,
                  const std::function<bool(const EventText&)>& onEvent, const SkippedSink& onSkipped) {
    // The running numbers of entries that share an identity (the file may hold identical
    // lines) are counted in the order of their lines. The first round finds out whether the
    // file is in that order already.
    bool sorted = true;
    std::string previous;
    round([&](std::size_t number, std::string_view line) {
        if (!sorted) return;
        if (number > 1 && line < previous) sorted = false;
        previous.assign(line);
        const EntryFields f = SplitEntryLine(line);
        std::int32_t day, month;
        if (ReportableDay(f.field[3], f.field[4], day, month) && PlainGroupLength(line, f) == 0) sorted = false;
    });

    SortedNumbers sortedNumbers;
    std::optional<RunningNumbers> numbers;
    if (!sorted) {
        // A round over the entries the check can report: fn(line, fields, day, month).
        const auto overReportable = [&](const auto& fn) {
            round([&](std::size_t, std::string_view line) {
                const EntryFields f = SplitEntryLine(line);
                std::int32_t day, month;
                if (ReportableDay(f.field[3], f.field[4], day, month)) fn(line, f, day, month);
            });
        };
        numbers.emplace(expectedEntries);
        overReportable([&](std::string_view, const EntryFields& f, int day, int month) {
            numbers->count(QuickIdentityOf(f, day, month));
        });
        overReportable([&](std::string_view line, const EntryFields& f, int day, int month) {
            if (numbers->maybeShared(QuickIdentityOf(f, day, month)))
                numbers->note(IdentityOf(ParseEntryLine(line), day, month), line);
        });
        if (numbers->needsLines()) {
            overReportable([&](std::string_view line, const EntryFields& f, int day, int month) {
                if (numbers->maybeShared(QuickIdentityOf(f, day, month)))
                    numbers->hold(IdentityOf(ParseEntryLine(line), day, month), line);
            });
        }
        numbers->settle();
    }

    const std::string stampValue = StampValue(stamp);
    EventText ev;
    bool going = true;
    round([&](std::size_t number, std::string_view line) {
        if (!going) return;
        const AnniversaryEntry e = ParseEntryLine(line);
        std::int32_t day, month;
        if (!ReportableDay(e, day, month)) {
            onSkipped({number, std::string(line), false});
            return;
        }
        const Identity id = IdentityOf(e, day, month);
        const EntryFields f = SplitEntryLine(line);
        const std::size_t n = numbers ? numbers->next(QuickIdentityOf(f, day, month), id, line)
                                      : sortedNumbers.next(line.substr(0, PlainGroupLength(line, f)), day, month);
        ev.uid = HexOf(id) + (n == 0 ? "" : "-" + std::to_string(n + 1)) + kUidDomain;
        bool reminderLeftOut = false;
        MakeEvent(e, day, month, ev.uid, stampValue, ev, reminderLeftOut);
        if (reminderLeftOut) onSkipped({number, std::string(line), true});
        going = onEvent(ev);
    });
    return going;
}

LineRound RoundOver(const std::vector<std::string>& lines) {
    return [&lines](const std::function<void(std::size_t, std::string_view)>& onLine) {
        for (std::size_t i = 0; i < lines.size(); ++i) onLine(i + 1, lines[i]);
    };
}

}  // namespace
}  // namespace ics

CalendarExport ExportCalendar(const std::vector<std::string>& lines, const QDateTime& stamp) {
    CalendarExport out;
    ics::AppendCalendarHead(out.text, true);
    ics::ForEachEvent(
        ics::RoundOver(lines), lines.size(), stamp,
        [&](const ics::EventText& ev) {
            out.text += ev.text;
            ++out.events;
            return true;
        },
        [&](const SkippedEntry& s) { out.skipped.push_back(s); });
    ics::AppendCalendarEnd(out.text);
    return out;
}

StreamedCalendar StreamCalendar(const EntryFile& file, const QDateTime& stamp, const CalendarSink& out,
                                const SkippedSink& onSkipped) {
    StreamedCalendar result;
    // Every round reads the file as it was opened, up to the size it had then.
    const std::uint64_t size = file.size();
    const ics::LineRound round = [&](const std::function<void(std::size_t, std::string_view)>& onLine) {
        std::size_t number = 0;
        EntryLineSplitter splitter([&](std::string_view line) { onLine(++number, line); });
        file.read(0, size, splitter);
    };
    std::string piece;
    piece.reserve(ics::kPieceSize + 4096);
    const auto flush = [&] {
        if (result.written && !piece.empty()) result.written = out(piece);
        piece.clear();
        return result.written;
    };
    ics::AppendCalendarHead(piece, true);
    // About one entry in 32 bytes of file: the filter of RunningNumbers is sized on it.
    ics::ForEachEvent(
        round, size / 32, stamp,
        [&](const ics::EventText& ev) {
            piece += ev.text;
            ++result.events;
            return piece.size() < ics::kPieceSize || flush();
        },
        [&](const SkippedEntry& s) {
            ++(s.reminderOnly ? result.remindersLeftOut : result.skipped);
            onSkipped(s);
        });
    if (result.written) {
        ics::AppendCalendarEnd(piece);
        flush();
    }
    return result;
}

CalendarEvents ExportEvents(const std::vector<std::string>& lines, const QDateTime& stamp) {
    CalendarEvents out;
    ics::ForEachEvent(
        ics::RoundOver(lines), lines.size(), stamp,
        [&](const ics::EventText& ev) {
            CalendarEvent e;
            e.uid = ev.uid;
            e.summary = ev.summary;
            ics::AppendCalendarHead(e.text, false);
            e.text += ev.text;
            ics::AppendCalendarEnd(e.text);
            out.events.push_back(std::move(e));
            return true;
        },
        [&](const SkippedEntry& s) { out.skipped.push_back(s); });
    return out;
}
