// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// What a calendar or address-book collection holds, read from the server's multistatus
// answers (PROPFIND for the members, multiget for their data), each answer bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "interchange/dav_client.h"

// One resource of a PROPFIND or REPORT answer.
struct DavMember {
    std::string href;          // as the server wrote it
    std::string url;           // its address inside the collection (DavClient::memberAddress), set by ListCollection
    long status = 0;           // of the response, or of the propstat that held the properties
    std::string etag;          // quotes kept; empty when the server named none or one that was refused
    bool etagRefused = false;  // the server named one with control characters
    std::size_t contentLength = 0;  // getcontentlength, 0 when not given
    bool isCollection = false;
    std::vector<std::string> resourceTypes;  // "namespace name", e.g. "urn:ietf:params:xml:ns:caldav calendar"
    std::string data;                        // calendar-data or address-data
    // For discovery: the displayname, the href inside current-user-principal,
    // calendar-home-set and addressbook-home-set, and the component names of
    // supported-calendar-component-set ("VEVENT").
    std::string displayName;
    std::string principal, calendarHome, addressBookHome;
    std::vector<std::string> components;
};

// What a collection holds, and which kind of collection it is.
enum class DavCollectionKind { Calendar, AddressBook };

struct DavListing {
    std::vector<DavMember> members;    // resources directly inside the collection
    std::vector<std::string> outside;  // hrefs the server listed that lie elsewhere: left alone
};

// The members (not the collection itself) of the collection, with their ETags and sizes, by
// PROPFIND Depth 1. Throws DavError when the address is not such a collection or the answer
// is bad.
DavListing ListCollection(DavClient& client, DavCollectionKind kind);

// The data of the given members of a listing by calendar-multiget or addressbook-multiget,
// in requests small enough for the answer's bound (by the sizes listed, and halved again
// when an answer is still too large). Only what was asked for is taken: each answered member
// goes to each, with url set from the one asked for, answer by answer, so that no more than
// one answer is held at a time. Members the server no longer has are left out. Throws
// DavError when their data come to more than maxTotalBytes, or one member alone is too large.
void FetchMembers(DavClient& client, DavCollectionKind kind, const std::vector<DavMember>& wanted,
                  std::size_t maxTotalBytes, const std::function<void(DavMember&&)>& each);

// A multistatus document read with libxml2, whose own messages are never printed.
// The data element is the CalDAV or CardDAV element whose text is the resource's data.
// Throws DavError (naming source, the address asked) when it is not well-formed XML, larger
// than the XML reader takes (the size is named), or not a multistatus.
std::vector<DavMember> ParseMultistatus(const std::string& xml, DavCollectionKind kind, const std::string& source);
