// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The conversation with calendar and address-book servers (WebDAV, CalDAV, CardDAV): HTTP by
// libcurl over one reused connection, credentials from a netrc file only, every answer bounded.
#pragma once

#include <chrono>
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

// An answer broken off at DavConnectOptions::maxAnswerBytes: a request for less may still work.
class DavAnswerTooLarge : public DavError {
public:
    using DavError::DavError;
};

// True when value may go into a request header as it is: no control character (a CR LF would
// end the header and start another one of the server's choosing).
bool IsSafeHeaderValue(const std::string& value);

// What one run of a verb may spend on servers, shared by every client of the run (a sync of
// several accounts holds one): a time limit for the whole run, so that a server that trickles
// cannot hold a timer's run for hours, and a bound on everything read (answers whole, XML
// and headers included), so that padding does not let a run read gigabytes. Reaching either
// ends the run's conversation with a DavError naming the limit.
struct DavRunBudget {
    static constexpr long DefaultSeconds = 600;
    // Above the 256 MiB of events or cards with one answer (32 MiB) to spare, so that a large
    // collection meets the bound on its data first, which says what is too large.
    static constexpr std::size_t DefaultBytes = std::size_t{320} << 20;
    explicit DavRunBudget(long seconds = DefaultSeconds, std::size_t maxBytes = DefaultBytes);
    long seconds;
    std::size_t maxBytes;
    std::chrono::steady_clock::time_point end;  // the run's start plus seconds
    std::size_t bytesRead = 0;
    // Milliseconds left of the run (0 when none).
    long long msLeft() const;
    // "Die Zeitgrenze des Laufs (600 s) ist erreicht: …", naming where it was talking.
    std::string timeUp(const std::string& where) const;
};

struct DavConnectOptions {
    std::string netrcFile;  // empty: ~/.netrc, when there is one
    long connectTimeoutSeconds = 10;
    long requestTimeoutSeconds = 60;
    // An answer larger than this ends the run: a collection of thousands of anniversaries
    // or contacts is a few MiB, anything far beyond it is a server gone wrong.
    std::size_t maxAnswerBytes = std::size_t{32} << 20;
    // An account's login (gedenkor-cli sync). With a password (from the keyring) these are
    // the credentials and no netrc file is read; without one, the netrc file's entry for the
    // host is taken, and the login only names the line to write there when it is missing.
    std::string user;
    std::string password;
    std::string account;  // the account's name, for the message of a refused login
    // The run's limits; none given: each client starts its own with the defaults.
    std::shared_ptr<DavRunBudget> run;
};

struct DavResponse {
    long status = 0;
    std::string etag;          // the ETag header, quotes kept, as If-Match wants it; empty when refused
    bool etagRefused = false;  // the server sent one with control characters
    std::string location;      // the Location header of a redirection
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
    // The bound of one answer (DavConnectOptions::maxAnswerBytes).
    std::size_t maxAnswerBytes() const;
    // An href of a multistatus answer (a path or a whole address) as a whole address.
    std::string resolve(const std::string& href) const;
    // The whole address of href when it names a resource directly inside the collection: the
    // collection's scheme, host and port, its path and one segment more, no query; dot
    // segments count as what they do on a server, escaped ones ("%2e%2e") too, so that they
    // cannot lead out. Empty for anything else: nothing is ever read or written there.
    std::string memberAddress(const std::string& href) const;
    // The path of an address, percent escapes decoded, without a trailing "/": two hrefs name
    // the same resource when their keys are equal.
    std::string key(const std::string& url) const;
    // The address of a member of the collection named name (escaped here).
    std::string memberUrl(const std::string& name) const;
    // The last segment of an href, percent escapes decoded: a member's name.
    static std::string nameOf(const std::string& href);

    // One request; any HTTP status is returned. Throws DavError when no answer came (no
    // connection, TLS refused, time-out, broken off; DavAnswerTooLarge for too large), and
    // before anything is sent when url is not of the collection's scheme, host and port: the
    // credentials are for the collection's server alone.
    DavResponse request(const std::string& method, const std::string& url, const std::vector<std::string>& headers,
                        const std::string& body = {});

    // The German sentence for an answer whose HTTP status the caller did not expect; a 401
    // names the host of url, whose credentials were refused.
    std::string statusError(const std::string& method, const std::string& url, const DavResponse& r) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
