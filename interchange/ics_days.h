// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Which days an entry's event falls on, as the check counts them: a day past the end of its
// month runs on into the next (29.02. is 01.03. in a common year), and the yearly rule.
#pragma once

#include <QDate>
#include <QtGlobal>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/entryfields.h"

namespace ics {

// An entry without a usable year starts in a leap year, so that a 29 February has its own
// first day; the year is shown nowhere.
inline constexpr int kYearlessStart = 2000;
// QDate's Julian day of 1 January of year 1, which is day 1 of DayNumber.
inline constexpr qint64 kJulianDayOfDayOne = 1721426;

// The calendar day on which the check looks for day/month in year.
QDate CheckedDate(int year, int month, int day);

// The day and month of an entry when the check can report it.
bool ReportableDay(std::string_view dayText, std::string_view monthText, std::int32_t& day, std::int32_t& month);
bool ReportableDay(const AnniversaryEntry& e, std::int32_t& day, std::int32_t& month);

// How one entry recurs: the rule, its first day, and a sentence for the description when
// the stored day does not exist in every year.
struct Recurrence {
    std::string rule;    // RRULE value
    std::string rscale;  // the same days in RFC 7529 form, when there is one
    QDate first;         // DTSTART
    std::string runOverNote;
};
Recurrence RecurrenceOf(int day, int month, int startYear);

}  // namespace ics
