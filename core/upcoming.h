// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// What is coming: every entry whose next anniversary falls within the next days, today
// included, in date order, whatever its own DaysAhead and DaysBack. The day of an
// anniversary, its weekday and its age follow the check's rules (core/evaluation.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/entryfields.h"
#include "core/entrylines.h"
#include "core/evaluation.h"
#include "core/utf8text.h"

constexpr int DefaultUpcomingDays = 30;
constexpr int MaxUpcomingDays = 366;

// The next anniversary of a day and month seen from one day: the first of this year's and
// next year's that is not before today, each by the check's day numbers (29 February is
// 1 March in a common year, 31 April is 1 May).
class NextAnniversary {
public:
    // Throws DateConversionError for a date the check cannot count (year above 9999).
    explicit NextAnniversary(CalendarDate today);
    const CalendarDate& today() const { return today_; }
    std::int64_t todayNumber() const { return todayNumber_; }

    // Days from today to the next anniversary of day, month (DayAndMonthReportable) when it
    // is at most withinDays away, else -1; year is set to the year it falls in. Next year's
    // is only counted when it can be near enough: a year past 9999 throws
    // DateConversionError then, as the check does.
    int daysUntil(std::int64_t day, std::int64_t month, int withinDays, std::int64_t& year) const;

private:
    std::int64_t monthStart(std::int64_t year, std::int64_t month) const;
    CalendarDate today_;
    std::int64_t todayNumber_ = 0;
    static constexpr std::int64_t NoMonthStart = INT64_MIN;
    std::int64_t monthStart_[2][13] = {};  // this year's and next year's, months 1..12
};

// One entry that is coming.
struct UpcomingEntry {
    std::string_view line;  // as read; it and the views of fields live as long as the call
    EntryFields fields;     // of the line
    CalendarDate date;      // the day it falls on, after any run-over
    std::int64_t dayNumber = 0;
    int daysLeft = 0;                 // 0: today
    int weekday = 1;                  // 1 Sunday .. 7 Saturday
    std::int64_t year = 0;            // the year of the anniversary
    std::optional<std::int64_t> age;  // none when the Year field holds no number
};

struct UpcomingCounts {
    std::uint64_t listed = 0;
    std::uint64_t skipped = 0;  // lines whose day or month the check never reports
    int passes = 0;             // over the file
    Utf8LineTally utf8Lines;    // lines that look like UTF-8 text (counted in the first pass)
};

using UpcomingSink = std::function<void(const UpcomingEntry&)>;

// The bytes of due lines (or of their texts, for WriteUpcoming) held at once. A file whose
// due lines fit is read once; otherwise it is read again for stretches of days whose lines
// fit, and a single day that does not fit is handed on while it is read. Memory stays at
// this bound plus a counter per day (and, for WriteUpcoming, the texts of one batch).
constexpr std::size_t DefaultUpcomingMemory = std::size_t{32} << 20;

// Hands every entry of the file due within days (0..MaxUpcomingDays) days of today to sink,
// by date, in file order within a day. Throws FileError (also when the file changes between
// two readings) and DateConversionError.
UpcomingCounts ListUpcoming(const EntryFile& file, CalendarDate today, int days, const UpcomingSink& sink,
                            std::size_t memoryBound = DefaultUpcomingMemory);

// The entries as text, made on several processors: format appends the text of one entry to
// out and is called from several threads at once (it must touch nothing shared); write
// gets the texts in date order, in pieces; separator stands between two entries' texts.
struct UpcomingText {
    std::function<void(const UpcomingEntry&, std::string& out)> format;
    std::function<void(std::string_view)> write;
    std::string separator;
};
// ListUpcoming with the texts of the entries; the same order, errors and bound.
UpcomingCounts WriteUpcoming(const EntryFile& file, CalendarDate today, int days, const UpcomingText& text,
                             std::size_t memoryBound = DefaultUpcomingMemory);

// One line of the list for a terminal, CP850, columns separated by at least two blanks:
//   Fr 25.12.2026  morgen        Jörg Müller               Geburtstag             wird 46
// weekday (two letters), the date it falls on, the time phrase (12 wide), the name as the
// check's name line (24 wide), the kind as the detail line names it (21 wide), "wird"
// and the age (left out when unknown). Padding never cuts; no blanks at the end.
std::string FormatUpcomingLine(const UpcomingEntry& entry);
// The same line appended to out.
void AppendUpcomingLine(std::string& out, const UpcomingEntry& entry);
