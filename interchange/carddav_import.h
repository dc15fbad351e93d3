// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Birthdays and wedding days from an address book on a CardDAV server (the one a phone keeps
// its contacts in), read so that import-carddav imports them as import-vcard imports a file.
#pragma once

#include <string>
#include <vector>

#include "interchange/dav_multistatus.h"
#include "interchange/vcard_import.h"

struct CardDavImportOptions {
    std::string url;  // the address-book collection
    DavConnectOptions connect;
};

struct CardDavCards {
    std::vector<VCard> cards;        // in the order of the resources' names
    std::string error;               // German, for one "gedenkor-cli: ..." line; empty when all came
    std::vector<std::string> notes;  // German, for stderr: what the server listed and was not read
};

// Reads every card of the collection. The data file is not touched here: the import road
// reads and writes it only after the last answer came, so a failed conversation leaves it as
// it was.
CardDavCards FetchCardDavCards(const CardDavImportOptions& options);
