// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The eight fields of a data file line: taking a line apart, putting one together, and
// the byte order in which the file keeps its lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One anniversary, one line of the data file.
struct AnniversaryEntry {
    std::string Surname;
    std::string FirstName;
    std::string Kind;
    std::string Day;
    std::string Month;
    std::string Year;
    std::string DaysAhead;
    std::string DaysBack;

    bool operator==(const AnniversaryEntry& o) const;
    bool operator!=(const AnniversaryEntry& o) const { return !(*this == o); }
};

// After each of the first seven fields the rest of a line is cut to this length.
constexpr std::size_t MaxRemainderLength = 200;

// The eight fields of a line in view form, for readers that do not need copies.
struct EntryFields {
    std::string_view field[8];
};

// Splits a line into its eight fields. Never fails.
AnniversaryEntry ParseEntryLine(std::string_view line);

EntryFields SplitEntryLine(std::string_view line);

// The five short fields of a common line, one with exactly seven ";" that is short enough
// for no cut: they are the last five, found from the line's end, and agree with what
// SplitEntryLine gives. False (and out untouched) for any other line.
struct EntryTail {
    std::string_view day, month, year, daysAhead, daysBack;
};
inline bool SplitCommonLineTail(std::string_view line, int separators, EntryTail& out) {
    if (separators != 7 || line.size() > MaxRemainderLength) return false;
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* p = end;
    const char* sep[5];  // the ";" before DaysBack, DaysAhead, Year, Month, Day
    for (int k = 0; k < 5; ++k) {
        while (*--p != ';') {
        }
        sep[k] = p;
    }
    const auto field = [](const char* from, const char* to) {
        return std::string_view(from + 1, static_cast<std::size_t>(to - from - 1));
    };
    out.day = field(sep[4], sep[3]);
    out.month = field(sep[3], sep[2]);
    out.year = field(sep[2], sep[1]);
    out.daysAhead = field(sep[1], sep[0]);
    out.daysBack = field(sep[0], end);
    return true;
}

// The eight fields joined with ";".
std::string FormatEntryLine(const AnniversaryEntry& entry);

// Sorts lines in ascending byte order (identical lines kept next to each other); lines in
// order already cost one look at each.
void SortEntryLines(std::vector<std::string>& lines);
