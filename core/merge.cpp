// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Multiset differences of sorted line lists (std::set_difference keeps every copy of a line
// that one side holds more often than the other), and the pairing of removed and added
// lines into changed entries by their surname, first name and kind.
#include "core/merge.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "core/entryfields.h"

namespace {

using Lines = std::vector<std::string>;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

Lines minus(const Lines& a, const Lines& b) {
    Lines out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

Lines plus(const Lines& a, const Lines& b) {
    Lines out;
    out.reserve(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

void removeOne(Lines& sorted, const std::string& line) {
    const auto at = std::lower_bound(sorted.begin(), sorted.end(), line);
    if (at != sorted.end() && *at == line) sorted.erase(at);
}

// What makes two versions of a line one entry. No ";" is in any of the three fields.
std::string entryKey(const std::string& line) {
    const EntryFields f = SplitEntryLine(line);
    std::string key(f.field[0]);
    key += ';';
    key += f.field[1];
    key += ';';
    key += f.field[2];
    return key;
}

// For each removed line the index of an added line of the same entry, or kNone; each added
// line is taken once, in order, so the pairing does not depend on how a map orders equals.
std::vector<std::size_t> pairByEntry(const Lines& removed, const Lines& added) {
    std::multimap<std::string, std::size_t> byKey;
    for (std::size_t i = 0; i < added.size(); ++i) byKey.emplace(entryKey(added[i]), i);
    std::vector<std::size_t> partner(removed.size(), kNone);
    for (std::size_t i = 0; i < removed.size() && !byKey.empty(); ++i) {
        const std::string key = entryKey(removed[i]);
        const auto at = byKey.lower_bound(key);
        if (at == byKey.end() || at->first != key) continue;
        partner[i] = at->second;
        byKey.erase(at);
    }
    return partner;
}

}  // namespace

EntryMerge MergeEntryLines(Lines base, Lines mine, Lines seen, Lines now) {
    for (auto* list : {&base, &mine, &seen, &now}) SortEntryLines(*list);
    const Lines hereRemoved = minus(base, mine);
    const Lines hereAdded = minus(mine, base);
    const Lines outRemoved = minus(seen, now);
    const Lines outAdded = minus(now, seen);
    const std::vector<std::size_t> herePartner = pairByEntry(hereRemoved, hereAdded);
    const std::vector<std::size_t> outPartner = pairByEntry(outRemoved, outAdded);

    EntryMerge m;
    // A line both sides added (the same new entry, or the same change) is there once.
    m.lines = plus(minus(now, hereRemoved), minus(hereAdded, outAdded));

    const bool everyEntryGone =
        !seen.empty() && outRemoved.size() == seen.size() &&
        std::all_of(outPartner.begin(), outPartner.end(), [](std::size_t p) { return p == kNone; });
    // Which of the changes from elsewhere are not to be named as kept: those this side made
    // too, and those its version overrides.
    std::vector<bool> settled(outRemoved.size(), false);
    const Lines stillHeld = everyEntryGone ? minus(outRemoved, hereRemoved) : Lines{};
    if (!stillHeld.empty()) {
        // Taken back, as far as this side still holds them: only the user can say whether
        // the file was emptied on purpose.
        m.goneElsewhere = seen.size();
        m.lines = plus(m.lines, stillHeld);
        settled.assign(settled.size(), true);
    } else {
        // The lines this side removed or changed that the file no longer holds, found copy
        // for copy by walking the sorted lists side by side; each is looked up among the
        // lines the file lost, to see what became of it there.
        std::size_t inNow = 0, j = 0;
        for (std::size_t i = 0; i < hereRemoved.size(); ++i) {
            const std::string& line = hereRemoved[i];
            while (inNow < now.size() && now[inNow] < line) ++inNow;
            if (inNow < now.size() && now[inNow] == line) {
                ++inNow;  // still in the file: an ordinary removal of this side
                continue;
            }
            while (j < outRemoved.size() && outRemoved[j] < line) ++j;
            if (j >= outRemoved.size() || outRemoved[j] != line) continue;  // gone before this side met it
            const std::size_t here = herePartner[i];
            const std::size_t there = outPartner[j];
            settled[j] = true;
            const bool sameOutcome = (here == kNone && there == kNone) ||
                                     (here != kNone && there != kNone && hereAdded[here] == outAdded[there]);
            ++j;
            if (sameOutcome) continue;
            m.conflicts.push_back(line);
            if (there != kNone) removeOne(m.lines, outAdded[there]);
        }
    }

    std::vector<bool> partnerTaken(outAdded.size(), false);
    for (std::size_t j = 0; j < outRemoved.size(); ++j) {
        const std::size_t there = outPartner[j];
        if (there != kNone) partnerTaken[there] = true;
        if (settled[j]) continue;
        if (there == kNone)
            m.removedElsewhere.push_back(outRemoved[j]);
        else
            m.changedElsewhere.push_back({outRemoved[j], outAdded[there]});
    }
    Lines added;
    for (std::size_t k = 0; k < outAdded.size(); ++k)
        if (!partnerTaken[k]) added.push_back(outAdded[k]);
    m.addedElsewhere = minus(added, hereAdded);
    return m;
}
