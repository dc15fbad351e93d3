// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// Discovery by PROPFIND on the one DavClient of the DAV verbs. Each answer is a multistatus
// read by the same reader as a collection's listing; hrefs are resolved against the address
// asked, and the client refuses any that lead to another server.
#include "interchange/dav_discovery.h"

#include <algorithm>

#include "interchange/dav_multistatus.h"

namespace {

// Turns what a user typed into a server address and login, walks from that address to the user's
// calendars and address books, and can make a calendar or test a login. DiscoveryAddress only
// works on text; DiscoverCollections, MakeCalendar and CheckCollection each open their own
// DavClient and read resources through Propfind. Discovery runs in a fixed order, because each
// stage needs an address found by the one before: start address, principal, home sets, listing.
// Propfind reports the address that finally answered, and Self and Resolved work from that one.
// Failures leave as DavError.
constexpr int kMostRedirections = 5;

const std::string kXmlType = "Content-Type: application/xml; charset=utf-8";

// One body serves every PROPFIND here, so a single answer shows whether an address is a
// collection, names a principal or holds home sets. A property removed here leaves the step that
// reads it with nothing to find.
const std::string kPrincipalBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<D:propfind xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\" "
    "xmlns:A=\"urn:ietf:params:xml:ns:carddav\"><D:prop>"
    "<D:current-user-principal/><D:resourcetype/><D:displayname/>"
    "<C:calendar-home-set/><A:addressbook-home-set/><C:supported-calendar-component-set/>"
    "</D:prop></D:propfind>\n";

// Compares whole strings, so type must be spelled like the two constants below: namespace, one
// space, local name.
bool Has(const DavMember& m, const char* type) {
    return std::find(m.resourceTypes.begin(), m.resourceTypes.end(), type) != m.resourceTypes.end();
}
constexpr const char* kCalendarType = "urn:ietf:params:xml:ns:caldav calendar";
constexpr const char* kAddressBookType = "urn:ietf:params:xml:ns:carddav addressbook";

// A collection that states no component list counts as taking events. A list of VTODO alone is
// turned down, VTODO with VEVENT is accepted.
bool TakesEvents(const DavMember& m) {
    return m.components.empty() || std::find(m.components.begin(), m.components.end(), "VEVENT") != m.components.end();
}

std::string WithSlash(std::string url) {
    const auto query = url.find_first_of("?#");
    if (query != std::string::npos) url.resize(query);
    if (url.empty() || url.back() != '/') url += '/';
    return url;
}

// Self returns a pointer into members, so an Answer has to outlive every use of that pointer.
struct Answer {
    std::string url;  // the address that answered (after redirections)
    long status = 0;
    std::vector<DavMember> members;
};

// PROPFIND url at depth, redirections on the same server followed. A status other than 207
// is returned with no members; 401 and transport faults throw.
Answer Propfind(DavClient& client, std::string url, int depth, std::vector<std::string>& steps) {
    // hop counts the redirections already followed: at most six requests go out, and a redirection
    // in the sixth answer throws. This also ends a loop of addresses pointing at each other.
    for (int hop = 0;; ++hop) {
        const DavResponse r =
            client.request("PROPFIND", url, {kXmlType, "Depth: " + std::to_string(depth)}, kPrincipalBody);
        // Thrown here rather than returned, so that discovery stops at a refused login instead of
        // going on to the next address as it does after a 404.
        if (r.status == 401) throw DavError(client.statusError("PROPFIND", url, r));
        // A 3xx without a Location gives nothing to follow and is returned like any other status.
        if (r.status >= 300 && r.status < 400 && !r.location.empty()) {
            const std::string to = client.resolve(r.location);
            if (hop == kMostRedirections || to.empty()) throw DavError(client.statusError("PROPFIND", url, r));
            steps.push_back(url + " → " + to + " (" + std::to_string(r.status) + ")");
            // The client itself refuses an address on another server.
            url = to;
            continue;
        }
        Answer a{url, r.status, {}};
        // Hrefs belong to the address after redirections, so url is passed and not the one first
        // asked. The kind is the same for address books too; callers sort the members by their
        // resource types.
        if (r.status == 207) a.members = ParseMultistatus(r.body, DavCollectionKind::Calendar, url);
        return a;
    }
}

// The response of an answer about the address asked itself (Depth 0: the only one, or the
// one whose href is that address).
const DavMember* Self(DavClient& client, const Answer& a) {
    // Keys are decoded and lack the trailing slash, so "/dav/erika%40host/" and "/dav/erika@host"
    // match although servers spell them differently.
    const std::string self = client.key(a.url);
    for (const DavMember& m : a.members) {
        const std::string resolved = client.resolve(m.href);
        if (!resolved.empty() && client.key(resolved) == self) return &m;
    }
    // A lone response is taken even when its href differs from the address asked. Among several
    // without a match any choice would be a guess, so the result is null, as it is for none.
    return a.members.size() == 1 ? &a.members.front() : nullptr;
}

// The href of a property as a whole address, against the address that answered.
std::string Resolved(const std::string& base, const std::string& href) {
    // An empty result means that the server did not name the property; callers test for exactly
    // that.
    if (href.empty()) return {};
    DavConnectOptions none;
    none.password = "-";  // no netrc is looked for: this client only resolves
    // A client of its own, because base may be an address reached by redirection and differ from
    // the one the caller's client was built with. It sends no request.
    DavClient resolver(base, none);
    const std::string to = resolver.resolve(href);
    return to.empty() ? std::string() : WithSlash(to);
}

// Appends to out and clears nothing, so two homes can be listed into the same result.
void ListHome(DavClient& client, const std::string& home, DavDiscovery& out) {
    const Answer a = Propfind(client, home, 1, out.steps);
    // A home was named by the server itself, so anything but a listing is an error here, while the
    // search for the principal merely tries the next address.
    if (a.status != 207) {
        DavResponse r;
        r.status = a.status;
        throw DavError(client.statusError("PROPFIND", home, r));
    }
    // A Depth 1 answer lists the home beside its children; its key is needed to leave it out.
    const std::string self = client.key(a.url);
    for (const DavMember& m : a.members) {
        const std::string url = client.resolve(m.href);
        if (url.empty() || client.key(url) == self || m.status / 100 != 2) continue;
        DavCollectionInfo info{WithSlash(url), m.displayName, DavClient::nameOf(m.href)};
        // Two separate tests: a member carrying both types goes into both lists.
        if (Has(m, kCalendarType) && TakesEvents(m)) out.calendars.push_back(info);
        if (Has(m, kAddressBookType)) out.addressBooks.push_back(info);
    }
}

// The first entry with an address wins, and repeats within from are dropped too, since to grows
// while it is searched.
void AddUnique(std::vector<DavCollectionInfo>& to, const std::vector<DavCollectionInfo>& from) {
    for (const DavCollectionInfo& c : from)
        if (std::none_of(to.begin(), to.end(), [&](const DavCollectionInfo& t) { return t.url == c.url; }))
            to.push_back(c);
}

}  // namespace

namespace {

// "%40" and the like in a login typed into an address, as a browser reads it.
std::string PercentDecoded(const std::string& text) {
    const auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must exist and be hexadecimal, otherwise the percent sign stays as typed:
        // "50%" is unchanged. "%40" gives 4 * 16 + 0 = 64, the "@". Decoded text is not decoded
        // again, so "%2540" ends as "%40".
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

// On false only why has been written; address and user keep their values.
bool DiscoveryAddress(const std::string& given, std::string& address, std::string& user, std::string& why) {
    if (given.find("://") != std::string::npos) {
        if (given.rfind("https://", 0) != 0 && given.rfind("http://", 0) != 0) {
            why = "Die Adresse muss mit https:// (oder http:// für diesen Rechner) beginnen: \"" + given + "\".";
            return false;
        }
        // A login in the address ("https://erika@host/") names the user; it is left out of the
        // address kept, and a password there is refused without repeating it.
        const std::size_t hostStart = given.find("://") + 3;
        const std::size_t hostEnd = std::min(given.find_first_of("/?#", hostStart), given.size());
        const std::size_t login = given.rfind('@', hostEnd == 0 ? 0 : hostEnd - 1);
        if (login == std::string::npos || login < hostStart) {
            address = given;
            return true;
        }
        const std::string userInfo = given.substr(hostStart, login - hostStart);
        // Checked before decoding: only a literal colon separates a password, while "%3A" belongs
        // to the name.
        if (userInfo.find(':') != std::string::npos) {
            why =
                "Das Passwort gehört nicht in die Adresse: account-add fragt danach (oder liest es mit "
                "--password-stdin) und legt es in den Schlüsselbund.";
            return false;
        }
        const std::string named = PercentDecoded(userInfo);
        if (!named.empty() && !user.empty() && user != named) {
            why = "Die Adresse nennt den Benutzer \"" + named + "\", --user aber \"" + user + "\": nur einen angeben.";
            return false;
        }
        if (!named.empty()) user = named;
        address = given.substr(0, hostStart) + given.substr(login + 1);
        return true;
    }
    const auto at = given.rfind('@');
    const std::string host = at == std::string::npos ? given : given.substr(at + 1);
    // The colon admits a port, as in "erika@host:8443". A slash is not admitted, so an address
    // with a path needs its scheme.
    const bool hostOk = !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == ':';
    });
    if (!hostOk) {
        why = "\"" + given + "\" ist weder eine Adresse (https://…) noch eine E-Mail-Adresse (name@server).";
        return false;
    }
    // A user given separately wins silently here, whereas a different login inside a URL is
    // refused above.
    if (at != std::string::npos && user.empty()) user = given.substr(0, at);
    address = "https://" + host + "/";
    return true;
}

DavDiscovery DiscoverCollections(const std::string& address, const DavConnectOptions& connect) {
    DavDiscovery out;
    DavClient client(address, connect);
    const std::string start = client.collectionUrl();

    // 1. The address itself: a collection, or a DAV context path that names the principal.
    std::string principal;
    std::string rootPath = client.resolve("/");
    // When the start is the server's root this step is skipped, since the loop below asks "/"
    // anyway.
    if (client.key(start) != client.key(rootPath)) {
        const Answer a = Propfind(client, start, 0, out.steps);
        if (const DavMember* self = a.status == 207 ? Self(client, a) : nullptr) {
            // A collection ends the search at once, so principal and both homes stay empty in the
            // result.
            if (Has(*self, kCalendarType) || Has(*self, kAddressBookType)) {
                DavCollectionInfo info{WithSlash(a.url), self->displayName, DavClient::nameOf(a.url)};
                if (Has(*self, kCalendarType)) out.calendars.push_back(info);
                if (Has(*self, kAddressBookType)) out.addressBooks.push_back(info);
                out.steps.push_back(a.url + ": selbst eine Sammlung");
                return out;
            }
            principal = Resolved(a.url, self->principal);
        }
    }
    // 2. The well-known addresses (a server may answer one and not the other), 3. the root.
    for (const char* path : {"/.well-known/caldav", "/.well-known/carddav", "/"}) {
        // Stops as soon as a principal is known, whether from the start address or from an earlier
        // turn.
        if (!principal.empty()) break;
        const Answer a = Propfind(client, client.resolve(path), 0, out.steps);
        const DavMember* self = a.status == 207 ? Self(client, a) : nullptr;
        out.steps.push_back(
            a.url + ": " +
            (self && !self->principal.empty() ? "Prinzipal gefunden" : "Antwort " + std::to_string(a.status)));
        if (self) principal = Resolved(a.url, self->principal);
    }
    if (principal.empty()) {
        throw DavError("Unter \"" + start +
                       "\" antwortet kein CalDAV- oder CardDAV-Server (weder /.well-known/caldav noch "
                       "/.well-known/carddav noch die Adresse selbst nennen einen Benutzer). Die Adresse prüfen "
                       "oder die vollständige Adresse des Kalenders oder Adressbuchs angeben.");
    }
    out.principal = principal;

    // 4. The principal's home sets.
    const Answer p = Propfind(client, principal, 0, out.steps);
    const DavMember* self = p.status == 207 ? Self(client, p) : nullptr;
    if (!self) {
        DavResponse r;
        r.status = p.status;
        throw DavError(client.statusError("PROPFIND", principal, r));
    }
    out.calendarHome = Resolved(p.url, self->calendarHome);
    out.addressBookHome = Resolved(p.url, self->addressBookHome);
    // One home is enough: a server for contacts alone has no calendar home.
    if (out.calendarHome.empty() && out.addressBookHome.empty()) {
        throw DavError("Der Server nennt für \"" + principal +
                       "\" weder Kalender noch Adressbücher (calendar-home-set, addressbook-home-set).");
    }
    // 5. What each home holds; both may be one folder.
    DavDiscovery homes;
    if (!out.calendarHome.empty()) ListHome(client, out.calendarHome, homes);
    // Both homes went through Resolved and end alike, so a plain comparison spares a second
    // listing of the same folder.
    if (!out.addressBookHome.empty() && out.addressBookHome != out.calendarHome)
        ListHome(client, out.addressBookHome, homes);
    AddUnique(out.calendars, homes.calendars);
    AddUnique(out.addressBooks, homes.addressBooks);
    out.steps.insert(out.steps.end(), homes.steps.begin(), homes.steps.end());
    return out;
}

std::string MakeCalendar(const std::string& home, const std::string& segment, const std::string& displayName,
                         const DavConnectOptions& connect) {
    DavClient client(home, connect);
    const std::string url = WithSlash(client.memberUrl(segment));
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<C:mkcalendar xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\"><D:set><D:prop>"
        "<D:displayname>" +
        displayName +
        "</D:displayname>"
        "<C:supported-calendar-component-set><C:comp name=\"VEVENT\"/></C:supported-calendar-component-set>"
        "</D:prop></D:set></C:mkcalendar>\n";
    const DavResponse r = client.request("MKCALENDAR", url, {kXmlType}, body);
    if (r.status == 201 || r.status == 200) return url;
    // Kept apart from the general message below, whose advice to make the calendar by hand would
    // not help with a refused login.
    if (r.status == 401) throw DavError(client.statusError("MKCALENDAR", url, r));
    if (r.status == 405) {
        // Something is there already: ours from an earlier account-add, or someone else's.
        std::vector<std::string> steps;
        const Answer a = Propfind(client, url, 0, steps);
        const DavMember* self = a.status == 207 ? Self(client, a) : nullptr;
        // Only a calendar is accepted as already there; any other resource at the address falls
        // through to the error, which reports the 405.
        if (self && Has(*self, kCalendarType)) return url;
    }
    throw DavError("Der Server legt den Kalender \"" + displayName + "\" nicht an (MKCALENDAR \"" + url +
                   "\": Antwort " + std::to_string(r.status) +
                   "). Einen Kalender in der Oberfläche des Servers anlegen und mit --calendar NAME nennen "
                   "(oder --no-calendar: nur die Adressbücher abgleichen).");
}

void CheckCollection(const std::string& url, const DavConnectOptions& connect) {
    DavClient client(url, connect);
    std::vector<std::string> steps;
    const Answer a = Propfind(client, client.collectionUrl(), 0, steps);
    // A 401 has already been thrown by Propfind; this catches the rest, such as a 404 for an
    // address without a collection.
    if (a.status != 207) {
        DavResponse r;
        r.status = a.status;
        throw DavError(client.statusError("PROPFIND", client.collectionUrl(), r));
    }
}
