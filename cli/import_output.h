// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// What every import verb says about its import (import-vcard, import-carddav, and any verb
// that reads entries from elsewhere): the options they share and the one way of reporting.
#pragma once

#include <string>

#include "cli/verb_parse.h"
#include "core/importrun.h"

// The options of the verb table that every import verb takes: --dry-run, --update, --translit
// (with --file). Add them to a verb's options with ImportOptionRows().
std::vector<OptionRow> ImportOptionRows();
// Those options as the import road takes them. sourceWord names the source in a difference
// ("im Adressbuch", "in der Tabelle"). Throws FileError when the data file cannot be found.
ImportRunOptions ImportOptionsFrom(const VerbArgs& args, const std::string& sourceWord = "im Adressbuch");

// Reports the outcome: on stderr each refusal ("abgelehnt: …"), each record's passed-over
// properties ("übergangen: …", one line per record), the save's notes and an error; on
// stdout the lines a dry run would add, each difference, each name stored in another spelling,
// each label that became "Jahrestag", and the summary line. Returns the exit status: 1 for an
// error; once the data file is written, 0 even when stdout fails (the failure is said on
// stderr with a note that the import is done), since the file holds the result.
int ReportImport(const ImportOutcome& outcome, const ImportRunOptions& options);
