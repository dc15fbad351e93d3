// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Multiset differences of sorted line lists: std::set_difference keeps every copy of a line
// that one side holds more often than the other.
#include "core/merge.h"

#include <algorithm>
#include <iterator>

#include "core/datafile.h"

namespace {

std::vector<std::string> minus(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

std::vector<std::string> plus(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::vector<std::string> out;
    out.reserve(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

}  // namespace

EntryMerge MergeEntryLines(std::vector<std::string> base, std::vector<std::string> mine, std::vector<std::string> seen,
                           std::vector<std::string> now) {
    for (auto* list : {&base, &mine, &seen, &now}) SortEntryLines(*list);
    const std::vector<std::string> added = minus(mine, base);
    const std::vector<std::string> removed = minus(base, mine);
    EntryMerge m;
    m.addedElsewhere = minus(now, seen);
    m.removedElsewhere = minus(seen, now);
    m.conflicts = minus(removed, now);
    m.lines = plus(minus(now, removed), added);
    return m;
}
