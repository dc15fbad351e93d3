// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The list as a spreadsheet table: CSV after RFC 4180 (fields quoted where they must be, ""
// for a quote), with "," or ";" between the fields, as German spreadsheets write it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The header row of an export, in the order of the data file's fields.
extern const char* const CsvFieldNames[8];

// One row, its fields UTF-8, appended to out with CR LF: a field is quoted when it holds the
// separator, a quote, a CR or an LF, and only then.
void AppendCsvRow(std::string& out, const std::vector<std::string>& fields, char separator);
// A text cell as a spreadsheet must not take it for a formula: one that begins with "=",
// "+", "-", "@", a tab, a CR or "'" gets a "'" in front (the spreadsheet shows the text
// after it; the import drops it again, so "'t Hooft" comes back as it went).
std::string CsvTextCell(std::string text);
// The header row and one row per line of the data file (its eight fields as the check reads
// them, converted from code page 850; control characters other than the tab as U+FFFD;
// name, first name and kind as text cells, the numbers as they stand).
void AppendCsvHeader(std::string& out, char separator);
void AppendCsvEntry(std::string& out, std::string_view line, char separator);

struct CsvTable {
    char separator = ',';
    bool bom = false;
    std::vector<std::vector<std::string>> rows;  // the header first
    std::vector<std::size_t> lines;              // the line each row begins on, from 1
};

// Reads CSV text (UTF-8, byte order marks at the start allowed): the separator is the one
// of "," and ";" that the header row holds more often outside quotes ("," when it holds
// neither). Line ends LF or CR LF; a quoted field may hold line breaks. False, with why a
// German reason naming the line, for text that is no CSV of that kind: not UTF-8, a NUL
// byte, a quote that is never closed or that stands inside an unquoted field.
bool ParseCsv(std::string_view text, CsvTable& out, std::string& why);

// The same reading, one row at a time and none kept: onRow gets each row (its fields, which it
// may take) and the line it begins on, and returns false to stop the reading there. The
// whole text is checked for UTF-8 before the first row; a fault of quoting is found where
// the reading reaches it. separator and bom, when given, get what the text has.
using CsvRowSink = std::function<bool(std::vector<std::string>& row, std::size_t line)>;
bool ForEachCsvRow(std::string_view text, const CsvRowSink& onRow, std::string& why, char* separator = nullptr,
                   bool* bom = nullptr);
