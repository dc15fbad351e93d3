// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The one road by which address-book cards reach the data file, for import-vcard and
// import-carddav alike: the plan, its refusals, one atomic write and the summary line.
#pragma once

#include <string>
#include <vector>

#include "interchange/vcard_import.h"

struct VCardMergeOptions {
    std::string dataPath;  // the data file; a missing one is an empty list and is created
    bool dryRun = false;   // print the lines that would be added, write nothing
};

// Adds the birthdays and wedding days of cards (read from source, a file or an address, for
// messages) to the data file. Refusals go to stderr, the added lines (dry run) and the summary
// to stdout. Returns the exit status: 0 done, 1 no card at all or the data file could not be
// read or written (one German line on stderr; the file is then as it was). Whether stdout
// took the lines is for the caller to check, once it has written everything.
int MergeVCardsIntoDataFile(const std::vector<VCard>& cards, const std::string& source,
                            const VCardMergeOptions& options);
