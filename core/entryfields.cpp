// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Taking a data file line apart into its fields and putting one together.
#include "core/entryfields.h"

#include <algorithm>
#include <cstdint>

bool AnniversaryEntry::operator==(const AnniversaryEntry& o) const {
    return Surname == o.Surname && FirstName == o.FirstName && Kind == o.Kind && Day == o.Day && Month == o.Month &&
           Year == o.Year && DaysAhead == o.DaysAhead && DaysBack == o.DaysBack;
}

EntryFields SplitEntryLine(std::string_view line) {
    EntryFields f;
    // Eight separators at most are ever used: each field search starts after the last
    // one found, and once a search fails (or a separator lies beyond the 200-character
    // cut) every later one fails too, because the rest only ever gets shorter.
    std::uint32_t sep[8];
    int count = 0;
    for (std::size_t p = line.find(';'); p != std::string_view::npos && count < 8; p = line.find(';', p + 1))
        sep[count++] = static_cast<std::uint32_t>(p);
    const char* const base = line.data();
    std::size_t begin = 0, end = line.size();
    int k = 0;
    bool found = false;
    for (int i = 0; i < 7; ++i) {
        found = k < count && sep[k] < end;
        if (found) {
            f.field[i] = std::string_view(base + begin, sep[k] - begin);
            begin = sep[k++] + 1;
        } else {
            f.field[i] = std::string_view(base + begin, end - begin);
        }
        end = std::min(end, begin + MaxRemainderLength);
    }
    if (!found)
        f.field[7] = std::string_view("1");
    else if (k < count && sep[k] < end)
        f.field[7] = std::string_view(base + begin, sep[k] - begin);
    else
        f.field[7] = std::string_view(base + begin, end - begin);
    return f;
}

AnniversaryEntry ParseEntryLine(std::string_view line) {
    const EntryFields f = SplitEntryLine(line);
    AnniversaryEntry e;
    e.Surname = f.field[0];
    e.FirstName = f.field[1];
    e.Kind = f.field[2];
    e.Day = f.field[3];
    e.Month = f.field[4];
    e.Year = f.field[5];
    e.DaysAhead = f.field[6];
    e.DaysBack = f.field[7];
    return e;
}

std::string FormatEntryLine(const AnniversaryEntry& e) {
    std::string line;
    line.reserve(e.Surname.size() + e.FirstName.size() + e.Kind.size() + 24);
    for (const std::string* f : {&e.Surname, &e.FirstName, &e.Kind, &e.Day, &e.Month, &e.Year, &e.DaysAhead}) {
        line += *f;
        line += ';';
    }
    line += e.DaysBack;
    return line;
}

void SortEntryLines(std::vector<std::string>& lines) {
    // std::string compares through char_traits<char>::compare, which is memcmp: byte order.
    if (std::is_sorted(lines.begin(), lines.end())) return;
    std::stable_sort(lines.begin(), lines.end());
}
