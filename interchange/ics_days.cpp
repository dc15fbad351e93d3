// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
#include "interchange/ics_days.h"

#include "core/evaluation.h"
#include "core/fieldrules.h"
#include "core/textbits.h"

namespace ics {

namespace {

std::string dayMonth(int day, int month) { return TwoDigits(day) + "." + TwoDigits(month) + "."; }
std::string dayMonth(const QDate& d) { return dayMonth(d.day(), d.month()); }

}  // namespace

QDate CheckedDate(int year, int month, int day) {
    return QDate::fromJulianDay(DayNumber(year, month, day) - 1 + kJulianDayOfDayOne);
}

bool ReportableDay(std::string_view dayText, std::string_view monthText, std::int32_t& day, std::int32_t& month) {
    day = ReadNumber(dayText);
    month = ReadNumber(monthText);
    return DayAndMonthReportable(day, month);
}
bool ReportableDay(const AnniversaryEntry& e, std::int32_t& day, std::int32_t& month) {
    return ReportableDay(e.Day, e.Month, day, month);
}

Recurrence RecurrenceOf(int day, int month, int startYear) {
    Recurrence r;
    r.first = CheckedDate(startYear, month, day);
    if (month == 2 && day >= 29) {
        // 29 to 31 February: the check counts on from 28 February, so the anniversary is the
        // same day of the year in every year (60th to 62nd), which RFC 5545 states directly
        // and every reader expands. The RFC 7529 form says the same for 29 February only.
        r.rule = "FREQ=YEARLY;BYYEARDAY=" + std::to_string(31 + day);
        const QDate leap = CheckedDate(kYearlessStart, month, day);
        const QDate common = CheckedDate(kYearlessStart + 1, month, day);
        if (day == 29) {
            r.rscale = "RSCALE=GREGORIAN;FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29;SKIP=FORWARD";
            r.runOverNote = "In Jahren ohne 29.02. am " + dayMonth(common);
        } else {
            r.runOverNote = "Den " + dayMonth(day, month) + " gibt es nicht: am " + dayMonth(leap) +
                            " in Schaltjahren, sonst am " + dayMonth(common);
        }
        return r;
    }
    // Every other day falls on the same month and day each year, after any run-over
    // (31.04. is always 01.05.).
    const QDate any = CheckedDate(kYearlessStart + 1, month, day);
    r.rule = "FREQ=YEARLY;BYMONTHDAY=" + std::to_string(any.day()) + ";BYMONTH=" + std::to_string(any.month());
    if (any.day() != day) r.runOverNote = "Den " + dayMonth(day, month) + " gibt es nicht: am " + dayMonth(any);
    return r;
}

}  // namespace ics
