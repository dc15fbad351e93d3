// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The road of every writer of the data file: lock, read every line as it stands, add,
// write the lines sorted and atomically, unlock.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/atomicsave.h"
#include "core/datafilelock.h"
#include "core/entrylines.h"

// Replaces the file with the lines in ascending byte order, each followed by CR LF, by
// SaveFileAtomically. The first form takes the lock for the write; the second is for a
// writer that already holds it. Throws FileError.
SaveNotes WriteEntryLines(const std::string& path, std::vector<std::string> lines);
SaveNotes WriteEntryLines(const DataFileLock& held, const std::vector<std::string>& lines);

// ---- Writers that add entries in one go (import-vcard, import-carddav) -------------------
//
//   UpdateEntryFile(path, [&](const std::vector<std::string>& lines) {
//       return linesToAdd;   // planned against the lines the file holds now
//   });
//
// locks the data file (DataFileLock, up to 10 s), reads every line as it stands (no line is
// cut, see ReadEntryFileForUpdate), calls addEntries with them, writes those lines plus the
// returned ones (sorted, CR LF, atomically; nothing is written when none are returned) and
// unlocks. Every line that was not added comes back byte for byte, however long it is.
// Throws FileError (the file is then as it was): the lock not had in time, the file not
// readable or not a data file, the write failed. Returns the notes of the save.
using EntryAdder = std::function<std::vector<std::string>(const std::vector<std::string>& lines)>;
SaveNotes UpdateEntryFile(const std::string& path, const EntryAdder& addEntries);

// The lines of the file as they stand (none cut), without the lock: for a dry run of such a
// writer. Throws FileError as ReadEntryLines does, and also for a file that is plainly not a
// data file: one holding a NUL byte, one that is not empty and has no ";" in any line, or a
// vCard or iCalendar file (its first line "BEGIN:VCARD" or "BEGIN:VCALENDAR").
EntryLines ReadEntryFileForUpdate(const std::string& path);
// The same for a writer that holds the lock: the file the lock's walk found, read without
// a further lookup by path, so that what is read is what the save replaces.
EntryLines ReadEntryFileForUpdate(const DataFileLock& held);
// The same into a packed list, for a writer that holds a long list (edit): the lines cost
// their bytes and 8 more, not a string each. False (lines empty) when there is no file; a
// line longer than PackedLines::MaxLength is refused as no data file's.
class PackedLines;
bool ReadEntryFileForUpdate(const std::string& path, PackedLines& lines);
bool ReadEntryFileForUpdate(const DataFileLock& held, PackedLines& lines);
