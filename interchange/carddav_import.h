// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Birthdays and wedding days from an address book on a CardDAV server (the one a phone keeps
// its contacts in), imported as import-vcard imports a file.
#pragma once

#include <string>

#include "interchange/dav_client.h"
#include "interchange/vcard_merge.h"

struct CardDavImportOptions {
    std::string url;  // the address-book collection
    VCardMergeOptions merge;
    DavConnectOptions connect;
};

// Reads every card of the collection and hands them to MergeVCardsIntoDataFile. The data file
// is read and written only after the last answer came, so a failed conversation leaves it as
// it was. Returns the exit status: 0 done, 1 failed (one German line on stderr).
int ImportFromCardDav(const CardDavImportOptions& options);
