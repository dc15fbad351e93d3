// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The conversation with calendar and address-book servers (WebDAV, CalDAV, CardDAV): HTTP by
// libcurl over one reused connection, credentials from a netrc file only, every answer bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A failed conversation with a server; what() is one German sentence, UTF-8.
class DavError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DavConnectOptions {
    std::string netrcFile;  // empty: ~/.netrc, when there is one
    long connectTimeoutSeconds = 10;
    long requestTimeoutSeconds = 60;
    // An answer larger than this ends the run: a collection of thousands of anniversaries
    // or contacts is a few MiB, anything far beyond it is a server gone wrong.
    std::size_t maxAnswerBytes = std::size_t{32} << 20;
};

struct DavResponse {
    long status = 0;
    std::string etag;      // the ETag header, quotes kept, as If-Match wants it
    std::string location;  // the Location header of a redirection
    std::string body;
};

class DavClient {
public:
    // Checks the address (http or https, no password in it; plain http only to this machine)
    // and the netrc file (it must exist when named, and be private to its owner).
    // Throws DavError.
    DavClient(const std::string& collectionUrl, const DavConnectOptions& options);
    ~DavClient();
    DavClient(const DavClient&) = delete;
    DavClient& operator=(const DavClient&) = delete;

    // The collection's address, ending in "/".
    const std::string& collectionUrl() const;
    // An href of a multistatus answer (a path or a whole address) as a whole address.
    std::string resolve(const std::string& href) const;
    // The path of an address, percent escapes decoded, without a trailing "/": two hrefs name
    // the same resource when their keys are equal.
    std::string key(const std::string& url) const;
    // The address of a member of the collection named name (escaped here).
    std::string memberUrl(const std::string& name) const;
    // The last segment of an href, percent escapes decoded: a member's name.
    static std::string nameOf(const std::string& href);

    // One request; any HTTP status is returned. Throws DavError when no answer came (no
    // connection, TLS refused, time-out, broken off, too large).
    DavResponse request(const std::string& method, const std::string& url, const std::vector<std::string>& headers,
                        const std::string& body = {});

    // The German sentence for an answer whose HTTP status the caller did not expect.
    std::string statusError(const std::string& method, const std::string& url, const DavResponse& r) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// One resource of a PROPFIND or REPORT answer.
struct DavMember {
    std::string href;
    long status = 0;  // of the response, or of the propstat that held the properties
    std::string etag;
    bool isCollection = false;
    std::vector<std::string> resourceTypes;  // "namespace name", e.g. "urn:ietf:params:xml:ns:caldav calendar"
    std::string data;                        // calendar-data or address-data
};

// What a collection holds, and which kind of collection it is.
enum class DavCollectionKind { Calendar, AddressBook };

// The members (not the collection itself) of the collection, with their ETags, by PROPFIND
// Depth 1. Throws DavError when the address is not such a collection or the answer is bad.
std::vector<DavMember> ListCollection(DavClient& client, DavCollectionKind kind);

// The data of the given members (hrefs as listed) by calendar-multiget or addressbook-multiget,
// a bounded number per request. Members the server no longer has are left out. Throws
// DavError when their data come to more than maxTotalBytes.
std::vector<DavMember> FetchMembers(DavClient& client, DavCollectionKind kind, const std::vector<std::string>& hrefs,
                                    std::size_t maxTotalBytes = SIZE_MAX);

// A multistatus document read with libxml2. dataElement is the CalDAV or CardDAV element
// whose text is the resource's data. Throws DavError (naming source, the address asked) when
// it is not well-formed XML or not a multistatus.
std::vector<DavMember> ParseMultistatus(const std::string& xml, DavCollectionKind kind, const std::string& source);
