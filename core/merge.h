// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The editor's changes and another program's, in one data file. The editor holds its copy
// of the list for as long as its window is open; a program that saved the file meanwhile
// (an import, a second copy of the program) must not lose its entries at the editor's save.
// The entries are lines, so each side's changes are the difference of two multisets of
// lines: what a side holds now against what it held when it last met the file.
#pragma once

#include <string>
#include <vector>

struct EntryMerge {
    std::vector<std::string> lines;             // the list to save, in ascending byte order
    std::vector<std::string> addedElsewhere;    // lines the file gained since the editor met it
    std::vector<std::string> removedElsewhere;  // lines the file lost since then (a change is both)
    // Lines the editor removed or changed that the file no longer holds: the other program
    // removed or changed the same entry, and which version counts is for the user to say.
    std::vector<std::string> conflicts;
    bool possible() const { return conflicts.empty(); }
    bool changedElsewhere() const { return !addedElsewhere.empty() || !removedElsewhere.empty(); }
};

// base: the editor's lines when it last read or saved the file; mine: its lines now;
// seen: the file's lines then; now: the file's lines now (all in the editor's form). The
// result is now, less the lines the editor removed (base - mine), plus those it added
// (mine - base). With now equal to seen and seen to base it is mine.
EntryMerge MergeEntryLines(std::vector<std::string> base, std::vector<std::string> mine, std::vector<std::string> seen,
                           std::vector<std::string> now);
