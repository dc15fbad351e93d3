// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Entries that come as UTF-8 text (typed on the command line, read from a spreadsheet): the
// date forms people write, the fields checked as the imports check them, the duplicate rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/entryfields.h"

struct EntryDate {
    int day = 0;
    int month = 0;
    int year = 0;  // 0: no year
};

// Which ways of writing a date are taken: all three, or JJJJ-MM-TT alone (the command line's
// --date, a day that is today).
enum class DateForms { Any, IsoOnly };

// TT.MM.JJJJ, JJJJ-MM-TT or TT.MM. (no year); day and month with one digit or two, the year
// with four. The day must exist (29.02. without a year does; 29.02.2023 does not). On failure
// why holds the German reason ("ist kein Datum der Form TT.MM.JJJJ, JJJJ-MM-TT oder TT.MM.",
// with IsoOnly "hat nicht die Form JJJJ-MM-TT"; "den 31. April gibt es nicht").
std::optional<EntryDate> ParseEntryDate(std::string_view text, std::string* why = nullptr,
                                        DateForms forms = DateForms::Any);

// The texts of one entry as UTF-8, as a user or a spreadsheet gives them.
struct EntryText {
    std::string surname, firstName, kind;
    EntryDate date;
    std::string daysAhead = "3", daysBack = "1";  // the editor's defaults
};

// The entry in the data file's form, or nullopt with why, a German reason as the imports give
// it: a name with ";" (the separator), a line break or a control character, characters code
// page 850 lacks, an empty surname and first name, a line too long for the file. Day and
// month are written with two digits, the year with four (none: empty).
std::optional<AnniversaryEntry> BuildEntry(const EntryText& text, std::string& why);

// Why add and the imports would refuse the entry of a data file line, as a German reason
// ("das Datum \"31.04.1990\" ist kein gültiges Datum: den 31. April gibt es nicht"), or ""
// when they would take it: a line without a date (fewer than six fields), a date that
// ParseEntryDate refuses, Vor or Rück that are no number of at most three digits, an empty
// surname and first name. What the file cannot hold at all (length, control characters) is
// the caller's to check first.
std::string EntryLineRefusal(std::string_view line);

// What makes two entries the same anniversary for an import: surname, first name, kind,
// and the day and month as numbers (so "5" and "05" agree).
using EntryKey = std::tuple<std::string, std::string, std::string, std::int32_t, std::int32_t>;
EntryKey KeyOfEntry(const AnniversaryEntry& entry);

// "Erika Muster, Geburtstag am 12.08.1964" (UTF-8), for messages.
std::string DescribeEntry(const AnniversaryEntry& entry);
