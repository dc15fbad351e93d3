// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// A spreadsheet's table as entries for the import road: the columns found by their names in
// the header row, each row one item, what cannot be read refused in its place.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/importplan.h"

struct CsvImport {
    ImportInput input;
    char separator = ',';
    std::vector<std::string> ignoredColumns;  // header names that are no field of an entry
};

// The table as import items, one per row that is not blank (record: its row). The header row
// names the columns, in any order and case: Name (or Nachname, surname), Vorname
// (first_name), Art (kind), Tag (day), Monat (month), Jahr (year), Datum (date: TT.MM.JJJJ,
// JJJJ-MM-TT or TT.MM.; or Geburtstag, Hochzeitstag, birthday, anniversary: a date whose
// kind it names where Art is empty), Vor (days_ahead), Rück (Rueck, days_back); a name and a
// first name and a date (Datum, or Tag and Monat) must be among them. False, with why the
// German reason, for a text that is no such table: no CSV (ParseCsv), no such header row, a
// column named twice, no name or no first name column. Name, first name and kind are taken
// without the blanks around them and without one "'" in front (see CsvTextCell), their
// accents put on their letters (utf8::composed). Rows refused for what they hold (a date
// that does not exist, a day count that is no number, more fields than the header) are
// items with their problem.
bool ReadCsvImport(std::string_view text, CsvImport& out, std::string& why);

// The same in two steps, for a table too large to hold as items: OpenCsvImport reads the
// header and the whole table once, keeping no row, and refuses what ReadCsvImport refuses;
// ForEachCsvImportItem then hands each row's item to onItem, in the table's order.
struct CsvImportTable {
    char separator = ',';
    std::vector<std::string> ignoredColumns;
    std::size_t rows = 0;  // after the header, blank ones included
    // Where each field's column is (-1: none), the kind a date column is named after, and
    // the header's width.
    int at[9] = {};
    std::string namedDate;
    std::size_t headerSize = 0;
};
bool OpenCsvImport(std::string_view text, CsvImportTable& out, std::string& why);
void ForEachCsvImportItem(std::string_view text, const CsvImportTable& table,
                          const std::function<void(const ImportItem& item)>& onItem);
