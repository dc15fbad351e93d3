// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The anniversary data file GEDENKOR.DAT in one include: where it lives, how its lines are
// read, split, joined and written. Texts are CP850 bytes throughout (see cp850.h).
#pragma once

#include "core/atomicsave.h"    // SaveFileAtomically, SaveNotes
#include "core/datafilelock.h"  // DataFileLock
#include "core/datalocation.h"  // DataFilePath
#include "core/entryfields.h"   // AnniversaryEntry, SplitEntryLine, FormatEntryLine
#include "core/entrylines.h"    // ReadEntryLines, EntryLineSplitter, EntryFile
#include "core/entryupdate.h"   // WriteEntryLines, UpdateEntryFile
#include "core/fileerror.h"     // FileError, FileErrorCause
