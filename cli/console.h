// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// What gedenkor-cli says to its user: error lines on stderr, and the output on stdout with
// every write and its end checked, so that a full disk or a closed pipe is never a success.
#pragma once

#include <string>
#include <string_view>

#include "cli/errorline.h"  // CliError, for the verbs
#include "core/atomicsave.h"
#include "core/utf8text.h"  // Quoted, for the verbs

// Says that the list to read is missing, and how a first list is made: the editor, add and
// the imports (the first thing a new user meets is this line).
void ReportMissingList(const std::string& path);

// An export's --output that is the list itself (the same file, also through a link) is
// refused before anything is written; the line says so.
void ReportOutputIsTheList(const std::string& output, const std::string& list);
// What a new export file may be: the list's own permissions for the group and others when
// they are narrower than the umask's (a 0600 list gives a 0600 export); the owner keeps
// reading and writing it.
SaveRules ExportSaveRules(const WalkedPath& list);

// Writes bytes to stdout (after whatever stdio still holds), all of them or until the first
// failure; after a failure nothing more is written. Safe from one thread at a time.
bool WriteStdout(std::string_view bytes);

// The end of a verb's output: flushes stdio, then closes stdout, so that an error reported
// only at the close (a full disk on NFS) is seen too. Any failed write or close since the
// start gives one line "Schreibfehler auf der Standardausgabe: cause" and turns a status of
// 0 into 1. Only the first call checks; later calls return status unchanged.
int FinishStdout(int status);

// For a verb whose work was done and saved before its summary was written (an import):
// the summary failing is said on stderr, together with note, but the status stays, since
// the data file holds the result whatever became of the line that reports it.
int FinishStdoutAfterSaving(int status, const std::string& note);
