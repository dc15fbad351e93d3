// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The one save of a writer that holds a copy of the list (the editor window, gedenkor-cli
// edit): lock, read the file again, merge, ask where only the user can decide, write, and say
// what was kept, in one German wording for both.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/atomicsave.h"
#include "core/datafilelock.h"
#include "core/merge.h"
#include "core/packedlines.h"

// What the save needs of its front end.
struct MergedSaveHooks {
    // The file's lines as they are now, sorted, in the form the copy holds them (the window
    // rebuilds seven-field lines, edit keeps every line as it stands). Called under the lock,
    // which it reads through (ReadEntryLines(held, …), ReadEntryFileForUpdate(held)): the file
    // the lock's walk found is the one read and then replaced. Throws FileError.
    std::function<PackedLines(const DataFileLock& held)> readFile;
    // Optional, for a long list: whether the file (through the held lock) still holds the
    // lines seen, in that order, told without holding them; false sends the save to
    // readFile. A save of an unchanged file then needs no second copy of the list.
    std::function<bool(const DataFileLock& held, const PackedLines& seen)> stillAsSeen;
    // Asked, without the lock, before a save that overrides what happened elsewhere
    // (EntryMerge::needsConsent): question is the German text (MergeQuestion); true saves this
    // copy's version, false saves nothing.
    std::function<bool(const std::string& question)> consent;
    // Called now and then while another writer holds the lock (a window keeps being drawn).
    std::function<void()> stillWaiting;
    // How long another writer is waited for; DataFileLock::Wait() when not set.
    std::optional<std::chrono::milliseconds> wait;
};

struct MergedSave {
    bool saved = false;   // false: the user declined, nothing was written
    bool merged = false;  // the file had changed meanwhile: merge says what was kept
    EntryMerge merge;
    SaveNotes notes;      // what the save could not carry over (owner, attributes)
    PackedLines written;  // the file's lines after the save, sorted (the copy's next "seen")
};

// Saves mine into the file at path. base: the copy's lines when it last read or saved the
// file; seen: the file's lines then, sorted. When the file is still as seen and base is seen,
// mine is written as it is (the quick road for a long list); otherwise it is merged with what
// changed elsewhere (MergeEntryLines), and where that needs consent the lock is let go while
// hooks.consent asks, then taken again: a file written once more meanwhile is weighed anew.
// Throws FileError (the lock not had in time, the file unreadable, the write failed); the
// file is then as it was.
MergedSave SaveWithMerge(const std::string& path, const PackedLines& base, const PackedLines& mine,
                         const PackedLines& seen, const MergedSaveHooks& hooks);

// The question before a save that overrides what happened elsewhere (UTF-8).
std::string MergeQuestion(const std::string& path, const EntryMerge& merge);

// What a finished save says (UTF-8): lines separated by "\n", an empty line before the notes;
// empty when there is nothing to say (a plain save with every attribute carried over).
std::string DescribeMergedSave(const std::string& path, const MergedSave& result);

// "Erika Muster, Geburtstag am 12.08.1964; Max Muster am 01.01.": entries named in a message
// as every message names them, so that two entries of one person are told apart; the first
// five, then "…".
std::string NameEntries(const std::vector<std::string>& lines);
