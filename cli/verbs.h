// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The verbs of gedenkor-cli. Each gets its arguments parsed and checked by the verb table
// (cli/verb_rows.h, cli/verb_parse.h) and returns the exit status: 0 done, 1 a file or date error.
#pragma once

#include "cli/verb_parse.h"

// In gedenkor-cli (the core only).
int RunCheckVerb(const VerbArgs& args);
int RunUpcomingVerb(const VerbArgs& args);
int RunListVerb(const VerbArgs& args);
int RunAddVerb(const VerbArgs& args);
int RunEditVerb(const VerbArgs& args);
int RunExportCsvVerb(const VerbArgs& args);
int RunImportCsvVerb(const VerbArgs& args);
// check --json: the hits of a check of the file at path as one JSON document; fileOption is
// the --file given, for the repair command of a warning.
int RunCheckJson(const std::string& path, const std::function<TodayClock()>& makeClock, const std::string& fileOption);
// YYYY-MM-DD.
std::string IsoDate(const CalendarDate& date);

// In gedenkor-cli-helper (Qt, libical, libcurl, libxml2).
int RunExportIcsVerb(const VerbArgs& args);
int RunImportVcardVerb(const VerbArgs& args);
int RunCaldavPublishVerb(const VerbArgs& args);
int RunImportCarddavVerb(const VerbArgs& args);
int RunNotifyVerb(const VerbArgs& args);
int RunAccountAddVerb(const VerbArgs& args);
int RunAccountsVerb(const VerbArgs& args);
int RunAccountRemoveVerb(const VerbArgs& args);
int RunAccountPasswordVerb(const VerbArgs& args);
int RunSyncVerb(const VerbArgs& args);
