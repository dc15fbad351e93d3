// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The changes of one writer that holds a copy of the list (the editor window, an edit from
// the command line) and those another program saved to the same data file meanwhile.
// The entries are lines, so each side's changes are the difference of two multisets of
// lines: what a side holds now against what it held when it last met the file. A line
// removed and one added with the same surname, first name and kind are one changed entry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One entry changed elsewhere: its line as this side read it, and as the file has it now.
struct EntryChange {
    std::string before;
    std::string after;
    bool operator==(const EntryChange& o) const { return before == o.before && after == o.after; }
};

struct EntryMerge {
    // The list to save, in ascending byte order: the file as it is now, with this side's
    // additions, removals and changes applied. Where the two sides changed or removed the
    // same entry in different ways, or the file lost every entry this side read, it holds
    // this side's version, and may be saved only with the user's consent (needsConsent).
    std::vector<std::string> lines;
    // What came from elsewhere and is kept in lines (not what lines overrides).
    std::vector<std::string> addedElsewhere;
    std::vector<std::string> removedElsewhere;
    std::vector<EntryChange> changedElsewhere;
    // The entries, as both sides read them, that this side changed or removed and the other
    // side changed or removed otherwise; lines holds this side's version of each.
    std::vector<std::string> conflicts;
    // Not 0: the number of entries this side read, all of which the file lacks now (it was
    // emptied, removed or replaced) while this side still holds some. lines then keeps those.
    std::size_t goneElsewhere = 0;

    bool needsConsent() const { return goneElsewhere > 0 || !conflicts.empty(); }
    // Whether lines holds anything that came from elsewhere, for a message that says what.
    bool keepsChangesFromElsewhere() const {
        return !addedElsewhere.empty() || !removedElsewhere.empty() || !changedElsewhere.empty();
    }
};

// base: this side's lines when it last read or saved the file; mine: its lines now; seen:
// the file's lines then; now: the file's lines now (all in the same form). Without a
// conflict the result is now, less the lines this side removed (base - mine), plus those it
// added (mine - base) that the file has not gained by itself meanwhile. With now equal to
// seen and seen to base it is mine.
EntryMerge MergeEntryLines(std::vector<std::string> base, std::vector<std::string> mine, std::vector<std::string> seen,
                           std::vector<std::string> now);
