// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The sentences that name what the calendar left out.
#include <cstdio>

#include "core/cp850.h"
#include "core/fieldrules.h"
#include "interchange/ics_days.h"
#include "interchange/ics_export.h"
#include "interchange/message_text.h"

// Parses the raw line again to decide between two German sentences. An entry not marked
// reminderOnly, or one without a reportable day, is named as skipped; the other sentence works
// with the day and month that ReportableDay fills in.
std::string SkippedMessage(const SkippedEntry& skipped) {
    const std::string line = MessageValue(cp850::toPrintableUtf8(skipped.line));
    const std::string where = "Zeile " + std::to_string(skipped.lineNumber);
    const AnniversaryEntry e = ParseEntryLine(skipped.line);
    std::int32_t day, month;
    if (!skipped.reminderOnly || !ics::ReportableDay(e, day, month))
        return where + " übersprungen, Tag oder Monat ungültig (die Prüfung meldet den Eintrag nie): " + line;
    const std::int32_t year = ReadNumber(e.Year);
    // A year outside 1 to 9999 counts as none, and the recurrence then starts from kYearlessStart;
    // the date named is the first event's, not simply the entry's own.
    const QDate first = ics::RecurrenceOf(day, month, year >= 1 && year <= 9999 ? year : ics::kYearlessStart).first;
    char date[16];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", first.day(), first.month(), first.year());
    const std::int32_t ahead = ReadNumber(e.DaysAhead);
    return where + " ohne Erinnerung exportiert: " + std::to_string(ahead) + (ahead == 1 ? " Tag" : " Tage") +
           " vor dem " + date +
           ", dem ersten Termin, liegt kein Tag eines Kalenders (der erste ist der 01.01.0001): " + line;
}
