// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The header row read, the rows turned into import items.
#include "core/csvimport.h"

#include <algorithm>
#include <optional>

#include "core/csv.h"
#include "core/fieldrules.h"
#include "core/textbits.h"
#include "core/utf8text.h"

namespace {

// Birthday and Wedding: a date column named after its kind ("Geburtstag"), as birthday tables
// have it: the date, and the kind of the rows whose Art is empty.
enum Column { Surname, FirstName, Kind, Day, Month, Year, Date, Ahead, Back, ColumnCount, Birthday, Wedding };

// The column a header name stands for, or -1.
int columnOf(std::string name) {
    name = Trimmed(name, " \t");
    // ASCII letters in lower case, and the Ü of "RÜCK".
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (const std::size_t u = name.find("Ü"); u != std::string::npos) name.replace(u, 2, "ü");
    static const std::pair<const char*, Column> names[] = {
        {"name", Surname},
        {"nachname", Surname},
        {"surname", Surname},
        {"vorname", FirstName},
        {"first_name", FirstName},
        {"art", Kind},
        {"kind", Kind},
        {"tag", Day},
        {"day", Day},
        {"monat", Month},
        {"month", Month},
        {"jahr", Year},
        {"year", Year},
        {"datum", Date},
        {"date", Date},
        {"vor", Ahead},
        {"days_ahead", Ahead},
        {"rück", Back},
        {"rueck", Back},
        {"days_back", Back},
        {"geburtstag", Birthday},
        {"birthday", Birthday},
        {"hochzeitstag", Wedding},
        {"anniversary", Wedding},
    };
    for (const auto& [n, column] : names)
        if (name == n) return column;
    return -1;
}

// A cell without the blanks and tabs around it.
std::string trimmed(const std::string& s) { return Trimmed(s, " \t"); }

// A day count: up to three of the characters the editor's field takes (0-9, "+", "-",
// "."), and a number ("..." and "---" are none).
bool dayCount(const std::string& s) {
    std::int32_t n = 0;
    return !s.empty() && s.size() <= 3 && s.find_first_not_of("0123456789+-.") == std::string::npos &&
           TryReadNumber(s, n);
}

// A text cell (name, first name, kind): blanks around it are no part of it, and one "'" in
// front is the export's mark of a text that a spreadsheet would take for a formula. Accents
// written as marks of their own are put on their letters.
std::string textCell(const std::string& s) {
    std::string t = trimmed(s);
    if (!t.empty() && t[0] == '\'') t.erase(0, 1);
    return utf8::composed(t);
}

}  // namespace

bool ReadCsvImport(std::string_view text, CsvImport& out, std::string& why) {
    out = CsvImport{};
    CsvTable table;
    if (!ParseCsv(text, table, why)) return false;
    out.separator = table.separator;
    const std::string shape = std::string("mit einer Kopfzeile wie \"") + CsvFieldNames[0] + "," + CsvFieldNames[1] +
                              "," + CsvFieldNames[2] + "," + CsvFieldNames[3] + "," + CsvFieldNames[4] + "," +
                              CsvFieldNames[5] + "," + CsvFieldNames[6] + "," + CsvFieldNames[7] + "\"";
    if (table.rows.empty()) {
        why = "ist leer, keine Tabelle " + shape;
        return false;
    }
    const std::vector<std::string>& header = table.rows[0];
    int at[ColumnCount];
    std::string namedDate;  // the kind a date column is named after
    std::fill(at, at + ColumnCount, -1);
    for (std::size_t k = 0; k < header.size(); ++k) {
        int column = columnOf(header[k]);
        if (column == Birthday || column == Wedding) {
            namedDate = column == Birthday ? "Geburtstag" : "Hochzeitstag";
            column = Date;
        }
        if (column < 0) {
            if (!trimmed(header[k]).empty()) out.ignoredColumns.push_back(utf8::shown(header[k]));
            continue;
        }
        if (at[column] >= 0) {
            why = "nennt die Spalte \"" + utf8::shown(header[k]) + "\" zweimal";
            return false;
        }
        at[column] = static_cast<int>(k);
    }
    const bool named = at[Surname] >= 0 || at[FirstName] >= 0;
    const bool dated = at[Date] >= 0 || (at[Day] >= 0 && at[Month] >= 0);
    std::string first;
    for (std::size_t k = 0; k < header.size(); ++k) first += (k ? std::string(1, table.separator) : "") + header[k];
    if (!named || !dated) {
        why = "ist keine Tabelle " + shape + " (die erste Zeile ist \"" + utf8::shown(first) + "\")";
        return false;
    }
    // Without one of them every row would lose that name: refused before a row is read.
    if (at[Surname] < 0 || at[FirstName] < 0) {
        why = std::string("hat keine Spalte \"") + (at[Surname] < 0 ? "Name" : "Vorname") +
              "\" (die erste Zeile ist \"" + utf8::shown(first) + "\")";
        return false;
    }

    for (std::size_t r = 1; r < table.rows.size(); ++r) {
        const std::vector<std::string>& row = table.rows[r];
        if (std::all_of(row.begin(), row.end(), [](const std::string& f) { return trimmed(f).empty(); })) continue;
        const auto field = [&](Column c) {
            const int k = at[c];
            return k >= 0 && static_cast<std::size_t>(k) < row.size() ? row[static_cast<std::size_t>(k)]
                                                                      : std::string();
        };
        ImportItem item;
        item.record = r;
        item.text.surname = textCell(field(Surname));
        item.text.firstName = textCell(field(FirstName));
        item.text.kind = textCell(field(Kind));
        if (item.text.kind.empty() && !namedDate.empty()) item.text.kind = namedDate;
        // Named with its line, so that a row is found again in the spreadsheet.
        std::string who = trimmed(item.text.firstName + " " + item.text.surname);
        item.who = (who.empty() ? std::string("(ohne Namen)") : utf8::shown(who)) + " in Zeile " +
                   std::to_string(table.lines[r]);
        const auto refuse = [&](const std::string& problem) {
            item.problem = problem;
            out.input.items.push_back(item);
        };
        if (row.size() > header.size() &&
            std::any_of(row.begin() + static_cast<std::ptrdiff_t>(header.size()), row.end(),
                        [](const std::string& f) { return !trimmed(f).empty(); })) {
            refuse("mehr Felder als die Kopfzeile (" + std::to_string(row.size()) + " statt " +
                   std::to_string(header.size()) + ")");
            continue;
        }
        // A date column, or day, month and year as a spreadsheet keeps them (08 may come back as 8).
        std::string date = trimmed(field(Date));
        if (date.empty() && at[Day] >= 0) {
            const std::string day = trimmed(field(Day)), month = trimmed(field(Month)), year = trimmed(field(Year));
            if (!day.empty() || !month.empty() || !year.empty()) date = day + "." + month + "." + year;
        }
        if (date.empty()) {
            refuse("kein Datum");
            continue;
        }
        std::string dateWhy;
        const std::optional<EntryDate> d = ParseEntryDate(date, &dateWhy);
        if (!d) {
            refuse("\"" + utf8::shown(date) + "\" " + dateWhy);
            continue;
        }
        item.text.date = *d;
        const std::string ahead = trimmed(field(Ahead)), back = trimmed(field(Back));
        if (!ahead.empty() && !dayCount(ahead)) {
            refuse("Vor \"" + utf8::shown(ahead) + "\" ist keine Zahl von höchstens drei Stellen");
            continue;
        }
        if (!back.empty() && !dayCount(back)) {
            refuse("Rück \"" + utf8::shown(back) + "\" ist keine Zahl von höchstens drei Stellen");
            continue;
        }
        if (!ahead.empty()) item.text.daysAhead = ahead;
        if (!back.empty()) item.text.daysBack = back;
        out.input.items.push_back(std::move(item));
    }
    return true;
}
