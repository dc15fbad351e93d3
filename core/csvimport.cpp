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

// One row as an item: false for a row of blank fields, which is passed over.
bool rowItem(const std::vector<std::string>& row, std::size_t record, std::size_t line, const CsvImportTable& t,
             ImportItem& item) {
    if (std::all_of(row.begin(), row.end(), [](const std::string& f) { return trimmed(f).empty(); })) return false;
    const auto field = [&](Column c) {
        const int k = t.at[c];
        return k >= 0 && static_cast<std::size_t>(k) < row.size() ? row[static_cast<std::size_t>(k)] : std::string();
    };
    item = ImportItem{};
    item.record = record;
    // Named with its line, so that a row is found again in the spreadsheet.
    item.sourceLine = line;
    item.text.surname = textCell(field(Surname));
    item.text.firstName = textCell(field(FirstName));
    item.text.kind = textCell(field(Kind));
    if (item.text.kind.empty() && !t.namedDate.empty()) item.text.kind = t.namedDate;
    if (row.size() > t.headerSize && std::any_of(row.begin() + static_cast<std::ptrdiff_t>(t.headerSize), row.end(),
                                                 [](const std::string& f) { return !trimmed(f).empty(); })) {
        item.problem = "mehr Felder als die Kopfzeile (" + std::to_string(row.size()) + " statt " +
                       std::to_string(t.headerSize) + ")";
        return true;
    }
    // A date column, or day, month and year as a spreadsheet keeps them (08 may come back as 8).
    std::string date = trimmed(field(Date));
    if (date.empty() && t.at[Day] >= 0) {
        const std::string day = trimmed(field(Day)), month = trimmed(field(Month)), year = trimmed(field(Year));
        if (!day.empty() || !month.empty() || !year.empty()) date = day + "." + month + "." + year;
    }
    if (date.empty()) {
        item.problem = "kein Datum";
        return true;
    }
    std::string dateWhy;
    const std::optional<EntryDate> d = ParseEntryDate(date, &dateWhy);
    if (!d) {
        item.problem = "\"" + utf8::shown(date) + "\" " + dateWhy;
        return true;
    }
    item.text.date = *d;
    const std::string ahead = trimmed(field(Ahead)), back = trimmed(field(Back));
    if (!ahead.empty() && !dayCount(ahead)) {
        item.problem = "Vor \"" + utf8::shown(ahead) + "\" ist keine Zahl von höchstens drei Stellen";
        return true;
    }
    if (!back.empty() && !dayCount(back)) {
        item.problem = "Rück \"" + utf8::shown(back) + "\" ist keine Zahl von höchstens drei Stellen";
        return true;
    }
    if (!ahead.empty()) item.text.daysAhead = ahead;
    if (!back.empty()) item.text.daysBack = back;
    return true;
}

}  // namespace

bool OpenCsvImport(std::string_view text, CsvImportTable& out, std::string& why) {
    out = CsvImportTable{};
    const std::string shape = std::string("mit einer Kopfzeile wie \"") + CsvFieldNames[0] + "," + CsvFieldNames[1] +
                              "," + CsvFieldNames[2] + "," + CsvFieldNames[3] + "," + CsvFieldNames[4] + "," +
                              CsvFieldNames[5] + "," + CsvFieldNames[6] + "," + CsvFieldNames[7] + "\"";
    bool header = true, refused = false;
    // The whole table is read once here, every row dropped as soon as it is read: what is no
    // such table is refused before a row becomes an item.
    const bool read = ForEachCsvRow(
        text,
        [&](std::vector<std::string>& row, std::size_t) {
            if (!header) {
                ++out.rows;
                return true;
            }
            header = false;
            std::fill(out.at, out.at + ColumnCount, -1);
            out.headerSize = row.size();
            for (std::size_t k = 0; k < row.size(); ++k) {
                int column = columnOf(row[k]);
                if (column == Birthday || column == Wedding) {
                    out.namedDate = column == Birthday ? "Geburtstag" : "Hochzeitstag";
                    column = Date;
                }
                if (column < 0) {
                    if (!trimmed(row[k]).empty()) out.ignoredColumns.push_back(utf8::shown(row[k]));
                    continue;
                }
                if (out.at[column] >= 0) {
                    why = "nennt die Spalte \"" + utf8::shown(row[k]) + "\" zweimal";
                    refused = true;
                    return false;
                }
                out.at[column] = static_cast<int>(k);
            }
            const bool named = out.at[Surname] >= 0 || out.at[FirstName] >= 0;
            const bool dated = out.at[Date] >= 0 || (out.at[Day] >= 0 && out.at[Month] >= 0);
            std::string first;
            for (std::size_t k = 0; k < row.size(); ++k) first += (k ? std::string(1, out.separator) : "") + row[k];
            if (!named || !dated) {
                why = "ist keine Tabelle " + shape + " (die erste Zeile ist \"" + utf8::shown(first) + "\")";
                refused = true;
                return false;
            }
            // Without one of them every row would lose that name.
            if (out.at[Surname] < 0 || out.at[FirstName] < 0) {
                why = std::string("hat keine Spalte \"") + (out.at[Surname] < 0 ? "Name" : "Vorname") +
                      "\" (die erste Zeile ist \"" + utf8::shown(first) + "\")";
                refused = true;
                return false;
            }
            return true;
        },
        why, &out.separator);
    if (!read || refused) return false;
    if (header) {
        why = "ist leer, keine Tabelle " + shape;
        return false;
    }
    return true;
}

void ForEachCsvImportItem(std::string_view text, const CsvImportTable& table,
                          const std::function<void(const ImportItem& item)>& onItem) {
    std::size_t record = 0;
    ImportItem item;
    std::string why;
    ForEachCsvRow(
        text,
        [&](std::vector<std::string>& row, std::size_t line) {
            if (record++ > 0 && rowItem(row, record - 1, line, table, item)) onItem(item);
            return true;
        },
        why);
}

bool ReadCsvImport(std::string_view text, CsvImport& out, std::string& why) {
    out = CsvImport{};
    CsvImportTable table;
    if (!OpenCsvImport(text, table, why)) return false;
    out.separator = table.separator;
    out.ignoredColumns = table.ignoredColumns;
    ForEachCsvImportItem(text, table, [&out](const ImportItem& item) { out.input.items.push_back(item); });
    return true;
}
