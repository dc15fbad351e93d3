// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Dates and field texts from outside the program, checked before they become a line.
#include "core/entryinput.h"

#include <algorithm>
#include <cstdio>

#include "core/cp850.h"
#include "core/entrylines.h"
#include "core/evaluation.h"
#include "core/fieldrules.h"
#include "core/textbits.h"
#include "core/utf8text.h"

namespace {

// Turns dates and names that arrive as UTF-8 into the CP850 fields of a data file line, or gives a
// German reason for refusing them. ParseEntryDate makes the EntryDate that belongs in an
// EntryText; BuildEntry writes that date out without checking it again, so a caller has to parse
// first. EntryLineRefusal goes the other way: it takes a finished line apart and sends its date
// through ParseEntryDate too. The date reasons begin with a verb, so the caller puts the subject
// in front.
const char* const kMonthNames[12] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                                     "Juli",   "August",  "September", "Oktober", "November", "Dezember"};

// Digits only, from..to of them; -1 for anything else.
int digits(std::string_view s, std::size_t from, std::size_t to) {
    // Callers ask for four digits at most, so n cannot overflow. An empty part fails here because
    // from is at least 1.
    if (s.size() < from || s.size() > to) return -1;
    int n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

// Each branch only fills d and marks an unreadable part with -1; the range checks below then serve
// every form. why is written on failure only.
std::optional<EntryDate> ParseEntryDate(std::string_view text, std::string* why, DateForms forms) {
    const auto fail = [&](const std::string& reason) -> std::optional<EntryDate> {
        if (why) *why = reason;
        return std::nullopt;
    };
    EntryDate d;
    bool yearGiven = false;
    // "2024-02-29" fits; "2024-2-29" has nine characters and no dot, so it ends as a wrong form.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        d.year = digits(text.substr(0, 4), 4, 4);
        d.month = digits(text.substr(5, 2), 2, 2);
        d.day = digits(text.substr(8, 2), 2, 2);
        yearGiven = true;
    } else if (forms == DateForms::IsoOnly) {
        d.day = -1;
    } else if (const std::size_t a = text.find('.'); a != std::string_view::npos) {
        const std::size_t b = text.find('.', a + 1);
        if (b != std::string_view::npos) {
            d.day = digits(text.substr(0, a), 1, 2);
            d.month = digits(text.substr(a + 1, b - a - 1), 1, 2);
            // In "24.12." the second dot is the last character, so no year was given and 0 stands
            // for that. A third dot would land in the year part and fail in digits.
            yearGiven = b + 1 < text.size();
            d.year = yearGiven ? digits(text.substr(b + 1), 4, 4) : 0;
        } else {
            d.day = -1;
        }
    } else {
        d.day = -1;
    }
    // Zeros pass here, so that "00.05.1990" gets the more exact reason about the day.
    const bool form = d.year >= 0 && d.month >= 0 && d.day >= 0;
    if (!form)
        return fail(forms == DateForms::IsoOnly ? "hat nicht die Form JJJJ-MM-TT"
                                                : "ist kein Datum der Form TT.MM.JJJJ, JJJJ-MM-TT oder TT.MM.");
    // 0 means "no year" in EntryDate; without this check "24.12.0000" would pass as a date without
    // one.
    if (yearGiven && d.year == 0) return fail("ist kein gültiges Datum: ein Jahr 0 gibt es nicht");
    // Must come before DaysInMonth and the index into kMonthNames, which both use the month.
    if (d.month < 1 || d.month > 12)
        return fail("ist kein gültiges Datum: einen Monat " + std::to_string(d.month) + " gibt es nicht");
    if (d.day < 1) return fail("ist kein gültiges Datum: einen Tag 0 gibt es nicht");
    // Without a year (0) the 29 February is a day: a leap year stands in.
    if (d.day > DaysInMonth(d.year == 0 ? 2000 : d.year, d.month))
        return fail("ist kein gültiges Datum: den " + std::to_string(d.day) + ". " + kMonthNames[d.month - 1] +
                    (d.year ? " " + std::to_string(d.year) : std::string()) + " gibt es nicht");
    return d;
}

std::optional<AnniversaryEntry> BuildEntry(const EntryText& text, std::string& why) {
    AnniversaryEntry e;
    // Refers to the given text and to the field of e, so the loop converts straight into the
    // entry.
    struct Field {
        const std::string& text;
        std::string& into;
        const char* name;
    };
    const Field fields[] = {
        {text.surname, e.Surname, "der Name"},
        {text.firstName, e.FirstName, "der Vorname"},
        {text.kind, e.Kind, "die Art"},
    };
    for (const Field& f : fields) {
        // Can be tested before the conversion: in UTF-8 the byte of ";" is never part of a longer
        // character.
        if (f.text.find(';') != std::string::npos) {
            why = std::string(f.name) + " enthält \";\", das Trennzeichen der Datei";
            return std::nullopt;
        }
        std::string reason;
        if (!Utf8ToCp850(f.text, f.into, reason)) {
            // A reason that starts with "ist " lacks its subject and gets the field's name;
            // another is passed on as it is.
            why = reason.rfind("ist ", 0) == 0 ? std::string(f.name) + " " + reason : reason;
            return std::nullopt;
        }
        for (const char c : f.into) {
            // Where char is signed, "ü" (0x81 in CP850) would be -127 and count as a control
            // character without the cast.
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x20 || b == 0x7F) {
                why = std::string(f.name) + " enthält einen Zeilenumbruch oder ein Steuerzeichen";
                return std::nullopt;
            }
        }
    }
    if (e.Surname.empty() && e.FirstName.empty()) {
        why = "Name und Vorname sind beide leer";
        return std::nullopt;
    }
    e.Day = TwoDigits(text.date.day);
    e.Month = TwoDigits(text.date.month);
    if (text.date.year > 0) {
        char year[16];
        // Pads to four digits, 987 to "0987", since ParseEntryDate takes no shorter year.
        std::snprintf(year, sizeof year, "%04d", text.date.year);
        e.Year = year;
    }
    e.DaysAhead = text.daysAhead;
    e.DaysBack = text.daysBack;
    // The reader cuts long lines and long rests of lines; such a name would come back changed.
    const std::string line = FormatEntryLine(e);
    // Comparing the whole entry also covers daysAhead and daysBack, which no step above looks at.
    if (line.size() > MaxLineLength || ParseEntryLine(line) != e) {
        why = "der Name ist zu lang für eine Zeile der Datei";
        return std::nullopt;
    }
    return e;
}

std::string EntryLineRefusal(std::string_view line) {
    // Five separators make six fields; an empty line is reported as having one.
    const auto separators = static_cast<std::size_t>(std::count(line.begin(), line.end(), ';'));
    if (separators < 5)
        return "kein Datum: die Zeile hat " + std::to_string(separators + 1) +
               " Felder, ein Eintrag mindestens sechs (Name;Vorname;Art;Tag;Monat;Jahr)";
    const AnniversaryEntry e = ParseEntryLine(line);
    if (e.Surname.empty() && e.FirstName.empty()) return "Name und Vorname sind beide leer";
    // An empty year leaves "24.12.", which is the form ParseEntryDate reads as a date without a
    // year.
    const std::string date =
        cp850::toPrintableUtf8(e.Day) + "." + cp850::toPrintableUtf8(e.Month) + "." + cp850::toPrintableUtf8(e.Year);
    std::string why;
    if (!ParseEntryDate(date, &why)) return "das Datum \"" + utf8::shown(date) + "\" " + why;
    const auto dayCount = [](const std::string& s) {
        return !s.empty() && s.size() <= 3 && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!dayCount(e.DaysAhead))
        return "Vor \"" + utf8::shown(cp850::toPrintableUtf8(e.DaysAhead)) +
               "\" ist keine Zahl von höchstens drei Stellen";
    if (!dayCount(e.DaysBack))
        return "Rück \"" + utf8::shown(cp850::toPrintableUtf8(e.DaysBack)) +
               "\" ist keine Zahl von höchstens drei Stellen";
    return {};
}

// Names and kind are compared byte for byte, so a difference in case makes another key. The year
// is left out: entries that differ in nothing else count as the same.
EntryKey KeyOfEntry(const AnniversaryEntry& e) {
    return {e.Surname, e.FirstName, e.Kind, ReadNumber(e.Day), ReadNumber(e.Month)};
}

std::string DescribeEntry(const AnniversaryEntry& e) {
    std::string name = cp850::toPrintableUtf8(e.FirstName);
    // The space goes in only between two names, so a surname alone does not start with one.
    if (!name.empty() && !e.Surname.empty()) name += ' ';
    name += cp850::toPrintableUtf8(e.Surname);
    std::string s = utf8::shown(name);
    if (!e.Kind.empty()) s += ", " + utf8::shown(cp850::toPrintableUtf8(e.Kind));
    s += " am " + cp850::toPrintableUtf8(e.Day) + "." + cp850::toPrintableUtf8(e.Month) + "." +
         cp850::toPrintableUtf8(e.Year);
    return s;
}
