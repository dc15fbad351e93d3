// The anniversary evaluation: which entries fall inside their own window around today,
// and the German result lines that say so. No widgets, no files, no real clock.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// A numeric field: blanks around it skipped, optional sign, "$" for hexadecimal,
// 32 bits with sign; anything else is 0.
std::int32_t ReadNumber(std::string_view text);

// Days since 1 January of year 0 of the proleptic Gregorian calendar, counted so that
// 1 January of year 1 is day 1; days past the end of a month run on into the next.
// Throws DateConversionError for a year above 9999, a month outside 1..12 or a day outside 1..31.
std::int64_t DayNumber(std::int64_t year, std::int64_t month, std::int64_t day);

// 1 (Sunday) to 7 (Saturday).
int WeekdayOf(std::int64_t dayNumber);
const char* WeekdayName(int weekday);

// Evaluates lines one at a time, so that a caller can stream a file through it.
class AnniversaryEvaluation {
public:
    using Sink = std::function<void(const ResultLine&)>;
    AnniversaryEvaluation(TodayClock today, Sink sink);

    // Reads the clock, then judges this line; two result lines go to the sink on a hit.
    void addLine(std::string_view line);
    // After the last line: the notice goes to the sink when nothing was reported.
    void finish();
    bool anyHit() const { return anyHit_; }

private:
    TodayClock today_;
    Sink sink_;
    bool anyHit_ = false;
    ResultLine scratch_;
    // Today's day number, kept while the clock gives the same date.
    CalendarDate todayDate_;
    std::int64_t todayNumber_ = 0;
    bool haveToday_ = false;
};

EvaluationResult EvaluateAnniversaries(const std::vector<std::string>& lines, const TodayClock& today);
