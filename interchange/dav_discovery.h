// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// From a server's address to its calendars and address books, as DAVx5 and Thunderbird find
// them: /.well-known (RFC 6764), the user's principal (RFC 5397) and its home sets
// (RFC 4791, RFC 6352), each home listed; and a calendar of our own made with MKCALENDAR.
#pragma once

#include <string>
#include <vector>

#include "interchange/dav_client.h"

struct DavCollectionInfo {
    std::string url;          // whole address, ending in "/"
    std::string displayName;  // as the server names it; empty when it names none
    std::string segment;      // the last segment of its path, decoded
};

struct DavDiscovery {
    std::string principal;                      // whole address; empty when the address was a collection itself
    std::string calendarHome, addressBookHome;  // whole addresses; empty when the server has none
    std::vector<DavCollectionInfo> calendars;   // those that take events (VEVENT)
    std::vector<DavCollectionInfo> addressBooks;
    std::vector<std::string> steps;  // German, what was asked and found, for --dry-run
};

// The address to start from: "https://host[:port][/path]" as given (a login in it,
// "https://user@host/", sets user and is left out; one with a password is refused), or for
// "user@host" (an e-mail address) "https://host/" with user set from it when it is empty.
// False with the German reason for anything else.
bool DiscoveryAddress(const std::string& given, std::string& address, std::string& user, std::string& why);

// Finds the calendars and address books of the user of connect at address. Redirections are
// followed on the address's own server only (scheme, host and port); the credentials never
// go elsewhere. Throws DavError, naming the address, when no CalDAV or CardDAV server
// answers there.
DavDiscovery DiscoverCollections(const std::string& address, const DavConnectOptions& connect);

// Makes the calendar home/segment/ with the display name, for events. Returns its address;
// an existing calendar there is taken as it is. Throws DavError when the server refuses
// (saying how to name an existing calendar instead).
std::string MakeCalendar(const std::string& home, const std::string& segment, const std::string& displayName,
                         const DavConnectOptions& connect);

// Whether the credentials of connect are taken at url (a PROPFIND of the collection itself).
// Throws DavError with the server's refusal.
void CheckCollection(const std::string& url, const DavConnectOptions& connect);
