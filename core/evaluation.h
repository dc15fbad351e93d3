// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The anniversary evaluation: which entries fall inside their own window around today,
// and the German result lines that say so. No widgets, no files, no real clock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/entryfields.h"
#include "core/fieldrules.h"

struct CalendarDate {
    int year = 1;
    int month = 1;
    int day = 1;
};

// Gives today's date; the evaluation asks it again at the start of every line.
using TodayClock = std::function<CalendarDate()>;

// The local date of the system clock.
TodayClock SystemToday();
// A clock that always answers the same date.
TodayClock FixedToday(CalendarDate date);

// Raised when a date cannot be turned into a day number (year above 9999, ...).
class DateConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ResultLine {
    int PictureIndex = 0;  // 0: name line, 1: detail line or notice
    std::string LineText;  // CP850, at most 255 characters
};

struct EvaluationResult {
    std::vector<ResultLine> Lines;
    bool AnyHit = false;
};

// The notice when nothing is due (CP850).
std::string NoAnniversariesNotice();

// Days since 1 January of year 0 of the proleptic Gregorian calendar, counted so that
// 1 January of year 1 is day 1; days past the end of a month run on into the next.
// Throws DateConversionError for a year above 9999, a month outside 1..12 or a day outside 1..31.
std::int64_t DayNumber(std::int64_t year, std::int64_t month, std::int64_t day);

// The calendar date of a day number: the inverse of DayNumber on real dates.
CalendarDate DateOfDayNumber(std::int64_t dayNumber);

// The number of days of a month (1..12) of a year (1..9999), by the day numbers: how far its
// 31st runs over into the next month.
int DaysInMonth(std::int64_t year, int month);

// 1 (Sunday) to 7 (Saturday).
int WeekdayOf(std::int64_t dayNumber);
const char* WeekdayName(int weekday);

// A day outside 1..31 or a month outside 1..12 puts an entry in the year 1000, where the
// check never reports it with a DaysBack the editor can store.
constexpr bool DayAndMonthReportable(std::int64_t day, std::int64_t month) {
    return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

// The name line's text: FirstName, a blank, Surname (not yet cut to 255 characters).
void AppendNameLine(std::string& out, const EntryFields& fields);
// The kind as the detail line names it: "irgendeinen Jahrestag" for an empty Kind.
std::string_view KindText(const EntryFields& fields);

// The time phrase for an anniversary daysAhead days from today (negative: in the past):
// "heute", "morgen", "in 3 Tagen", "gestern", "vorgestern", "vor 5 Tagen".
void AppendTimePhrase(std::string& out, std::int64_t daysAhead);

// The age of an anniversary in year anniversaryYear: the year minus the number of the Year
// field, or none when that field is empty or holds no number by the check's number rule
// (what the import writes for a date without a year, a typed "abc"). One rule for the
// detail line, the JSON "age", upcoming and the notification, so that all of them agree.
std::optional<std::int64_t> KnownAge(std::int64_t anniversaryYear, std::string_view yearText);

// One reported entry, whole: its two result lines and the numbers behind them.
struct CheckHit {
    const EntryFields& fields;      // of its line (Kind as stored, possibly empty)
    const std::string& nameLine;    // CP850, as the result line
    const std::string& detailLine;  // CP850, as the result line
    std::int64_t dayNumber;         // of the anniversary, after any run-over
    std::int64_t daysFromToday;     // negative for a past one
    std::int64_t year;              // the year the anniversary was looked for in
    bool past;
};

// Evaluates lines one at a time, so that a caller can stream a file through it.
class AnniversaryEvaluation {
public:
    using Sink = std::function<void(const ResultLine&)>;
    using HitSink = std::function<void(const CheckHit&)>;
    AnniversaryEvaluation(TodayClock today, Sink sink);
    // Each hit goes to hits whole, in place of its two result lines; finish() then gives
    // no notice (anyHit() tells).
    AnniversaryEvaluation(TodayClock today, HitSink hits);

    // Reads the clock, then judges this line; two result lines go to the sink on a hit.
    void addLine(std::string_view line);
    // The same for a line whose ";" the reader has counted (ForEachCountedEntryLine).
    void addCountedLine(std::string_view line, int separators);
    // After the last line: the notice goes to the sink when nothing was reported.
    void finish();
    bool anyHit() const { return anyHit_; }

private:
    TodayClock today_;
    Sink sink_;
    HitSink hitSink_;
    bool anyHit_ = false;
    ResultLine scratch_;
    std::string nameLine_;  // kept for the hit sink while the detail line is made
    void readClock();
    struct Window {
        std::int64_t A = 0;   // day number of the anniversary
        std::int64_t D = 0;   // days from today to it
        std::int64_t ya = 0;  // the year it falls in
        bool past = false;
    };
    void addFieldsAfterClock(const EntryFields& fields);
    bool inWindow(std::int64_t day, std::int64_t month, std::int64_t ahead, std::int64_t back, Window& w) const;
    void report(const EntryFields& fields, const Window& w);
    std::int64_t anniversaryNumber(std::int64_t year, std::int64_t month, std::int64_t day) const;

    // Today's day number and the day numbers of the months an anniversary can fall in
    // (December before, this year's twelve, January after), kept while the clock gives
    // the same date. A month whose number cannot be had (after year 9999) is marked
    // NoMonthStart and left to DayNumber, which refuses it line by line.
    CalendarDate todayDate_;
    std::int64_t todayNumber_ = 0;
    bool haveToday_ = false;
    static constexpr std::int64_t NoMonthStart = INT64_MIN;
    std::int64_t monthStart_[14] = {};
};

EvaluationResult EvaluateAnniversaries(const std::vector<std::string>& lines, const TodayClock& today);
