// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// caldav-publish: what the server holds is read back (PROPFIND for the names and ETags, a
// multiget for our events), compared with the export event by event, and only the difference
// is sent, each write conditional on the ETag that was read.
#include "interchange/caldav_publish.h"

#include <libical/ical.h>

#include <QDateTime>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "core/entrylines.h"
#include "core/fileerror.h"
#include "interchange/dav_multistatus.h"
#include "interchange/ics_export.h"
#include "interchange/message_text.h"

namespace {

constexpr const char* kSuffix = ".ics";
// No more in all than import-carddav reads: the events a server holds under our names are
// about what we send it, a few hundred bytes each.
constexpr std::size_t kMaxCalendarBytes = std::size_t{256} << 20;
// Ours are a few hundred bytes; one far larger is not compared (libical takes seconds for
// each MiB) but left alone as unknown.
constexpr std::size_t kMaxEventBytes = std::size_t{1} << 20;

// Whether a member's name is of the form our events are named in: "UID.ics" with a UID of ours.
bool IsOurName(const std::string& name) {
    const std::size_t n = std::string(kSuffix).size();
    return name.size() > n && name.compare(name.size() - n, n, kSuffix) == 0 &&
           IsExportedUid(name.substr(0, name.size() - n));
}

std::string RefusedEtagNote(const std::string& url) {
    return "Der Server nennt für \"" + url +
           "\" ein ETag mit Steuerzeichen; der Termin dort gilt als unbekannt und bleibt unberührt.";
}

using Component = std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)>;

std::string Owned(char* s) {
    std::string out = s ? s : "";
    std::free(s);
    return out;
}

// A component as a text that does not depend on the order of its properties and parts, nor
// on what servers and clients keep in it for themselves: time stamps, and the bookkeeping of
// calendar programs (their X- properties, an alarm's UID and ACKNOWLEDGED, which phones and
// Thunderbird write when a reminder is dismissed). Two events with the same canonical text
// show the same thing; writing ours over theirs for such a difference would only bring back
// reminders already dismissed.
std::string Canonical(icalcomponent* c) {
    const bool alarm = icalcomponent_isa(c) == ICAL_VALARM_COMPONENT;
    std::vector<std::string> parts;
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
        switch (icalproperty_isa(p)) {
            case ICAL_DTSTAMP_PROPERTY:
            case ICAL_LASTMODIFIED_PROPERTY:
            case ICAL_CREATED_PROPERTY:
            case ICAL_SEQUENCE_PROPERTY:
            case ICAL_ACKNOWLEDGED_PROPERTY:
                continue;
            case ICAL_UID_PROPERTY:
                if (alarm) continue;
                break;
            case ICAL_X_PROPERTY: {
                const char* name = icalproperty_get_x_name(p);
                if (!name || std::string(name).rfind("X-GEDENKOR-", 0) != 0) continue;
                break;
            }
            default:
                break;
        }
        parts.push_back(Owned(icalproperty_as_ical_string_r(p)));
    }
    for (icalcomponent* s = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); s;
         s = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT)) {
        const char* kind = icalcomponent_kind_to_string(icalcomponent_isa(s));
        parts.push_back(std::string("BEGIN:") + kind + "\r\n" + Canonical(s) + "END:" + kind + "\r\n");
    }
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (const std::string& p : parts) out += p;
    return out;
}

// What a calendar resource shows: its events (time zones aside), canonical, and the UID and
// summary of its first event.
struct Shown {
    std::string uid;
    std::string summary;
    std::string canonical;
};

std::optional<Shown> ShownBy(const std::string& text) {
    Component root(icalparser_parse_string(text.c_str()), &icalcomponent_free);
    if (!root) return std::nullopt;
    Shown s;
    std::vector<std::string> parts;
    icalcomponent* cal = root.get();
    if (icalcomponent_isa(cal) != ICAL_VCALENDAR_COMPONENT)
        cal = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
    if (!cal) return std::nullopt;
    for (icalcomponent* c = icalcomponent_get_first_component(cal, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(cal, ICAL_ANY_COMPONENT)) {
        if (icalcomponent_isa(c) == ICAL_VTIMEZONE_COMPONENT) continue;
        if (s.uid.empty() && icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT) {
            if (const char* u = icalcomponent_get_uid(c)) s.uid = u;
            if (const char* t = icalcomponent_get_summary(c)) s.summary = t;
        }
        parts.push_back(Canonical(c));
    }
    std::sort(parts.begin(), parts.end());
    for (const std::string& p : parts) s.canonical += p + "\x1e";
    return s;
}

// One of our events as the server holds it.
struct Held {
    std::string url;
    std::string etag;
    Shown shown;
};

enum class Change { Create, Update, Delete };

struct Step {
    Change change;
    std::string uid;
    std::string summary;
    const CalendarEvent* event = nullptr;  // Create, Update
    std::string url;
    std::string etag;  // Update, Delete
};

// Reads the resource again after a 412: its ETag and what it shows now, or nothing when it is gone.
std::optional<Held> ReadAgain(DavClient& client, const std::string& url) {
    const DavResponse r = client.request("GET", url, {});
    if (r.status == 404 || r.status == 410) return std::nullopt;
    if (r.status != 200) throw DavError(client.statusError("GET", url, r));
    const std::optional<Shown> shown = ShownBy(r.body);
    if (!shown) throw DavError("\"" + url + "\" ist kein lesbarer Kalendereintrag mehr.");
    if (r.etagRefused) throw DavError(RefusedEtagNote(url));
    if (r.etag.empty()) throw DavError("Der Server nennt für \"" + url + "\" kein ETag.");
    return Held{url, r.etag, *shown};
}

void Execute(DavClient& client, Step step) {
    const std::string ics = "Content-Type: text/calendar; charset=utf-8";
    if (step.change != Change::Create && step.etag.empty()) {
        // A server that lists no ETag: learn it from the resource itself, for If-Match.
        const std::optional<Held> now = ReadAgain(client, step.url);
        if (!now) {
            if (step.change == Change::Delete) return;
            step.change = Change::Create;
        } else {
            step.etag = now->etag;
        }
    }
    for (int attempt = 0;; ++attempt) {
        DavResponse r;
        std::string method;
        if (step.change == Change::Delete) {
            method = "DELETE";
            r = client.request(method, step.url, {"If-Match: " + step.etag});
            if (r.status == 404 || r.status == 410) return;  // gone already: what we wanted
        } else {
            method = "PUT";
            const std::string condition =
                step.change == Change::Create ? std::string("If-None-Match: *") : "If-Match: " + step.etag;
            r = client.request(method, step.url, {ics, condition}, step.event->text);
        }
        if (r.status / 100 == 2) return;
        if (r.status != 412) throw DavError(client.statusError(method, step.url, r));
        if (attempt == 1) {
            throw DavError("Der Termin \"" + step.summary + "\" wurde während des Abgleichs wieder von anderer Seite " +
                           "geändert; bitte caldav-publish noch einmal aufrufen.");
        }
        // Someone changed it since it was read: decide again on what is there now.
        const std::optional<Held> now = ReadAgain(client, step.url);
        if (now && now->shown.uid != step.uid) {
            throw DavError("\"" + step.url + "\" enthält inzwischen einen fremden Termin; er bleibt unberührt.");
        }
        if (step.change == Change::Delete) {
            if (!now) return;
            step.etag = now->etag;
        } else if (!now) {
            step.change = Change::Create;
        } else {
            const std::optional<Shown> ours = ShownBy(step.event->text);
            if (ours && ours->canonical == now->shown.canonical) return;
            step.change = Change::Update;
            step.etag = now->etag;
        }
    }
}

}  // namespace

std::string CalDavPublishResult::summary() const {
    return std::to_string(created) + " neu, " + std::to_string(updated) + " geändert, " + std::to_string(deleted) +
           " gelöscht, " + std::to_string(unchanged) + " unverändert.";
}

CalDavPublishResult PublishToCalDav(const CalDavPublishOptions& options) {
    CalDavPublishResult result;
    EntryLines file;
    try {
        file = ReadEntryLines(options.dataPath);
    } catch (const FileError& e) {
        result.error = e.what();
        return result;
    }
    if (!file.found) {
        result.error = "Die Datei \"" + options.dataPath + "\" wurde nicht gefunden.";
        return result;
    }
    const CalendarEvents events = ExportEvents(file.lines, QDateTime::currentDateTimeUtc());

    std::vector<Step> steps;
    std::vector<std::string> leftAlone;
    try {
        DavClient client(options.url, options.connect);

        // Our events are those named UID.ics with a UID of ours that they hold themselves;
        // anything else in the collection is someone else's and is never read or written.
        const DavListing listing = ListCollection(client, DavCollectionKind::Calendar);
        for (const std::string& href : listing.outside) {
            if (IsOurName(DavClient::nameOf(href)))
                leftAlone.push_back("Der Server nennt \"" + href +
                                    "\" als Termin des Kalenders, es liegt aber nicht in \"" + client.collectionUrl() +
                                    "\"; es bleibt unberührt.");
        }
        std::vector<DavMember> ours;
        for (const DavMember& m : listing.members)
            if (IsOurName(DavClient::nameOf(m.url))) ours.push_back(m);
        std::map<std::string, Held> held;  // by UID
        std::set<std::string> taken;       // names holding a foreign event
        std::set<std::string> unknown;     // names whose ETag was refused
        // Each answer's events are compared as they come and only what they show is kept.
        FetchMembers(client, DavCollectionKind::Calendar, ours, kMaxCalendarBytes, [&](DavMember&& m) {
            const std::string name = DavClient::nameOf(m.url);
            const std::string uid = name.substr(0, name.size() - 4);
            if (m.etagRefused) {
                unknown.insert(uid);
                leftAlone.push_back(RefusedEtagNote(m.url));
                result.incomplete = true;
                return;
            }
            if (m.data.size() > kMaxEventBytes) {
                unknown.insert(uid);
                leftAlone.push_back("\"" + m.url + "\" ist mit " + std::to_string(m.data.size()) +
                                    " Bytes größer als jeder eigene Termin (höchstens " +
                                    std::to_string(kMaxEventBytes) + "); er gilt als unbekannt und bleibt unberührt.");
                result.incomplete = true;
                return;
            }
            const std::optional<Shown> shown = ShownBy(m.data);
            if (!shown || shown->uid != uid) {
                taken.insert(uid);
                return;
            }
            held[uid] = Held{m.url, m.etag, *shown};
        });

        for (const CalendarEvent& e : events.events) {
            if (unknown.count(e.uid)) continue;
            const auto h = held.find(e.uid);
            if (h == held.end()) {
                if (taken.count(e.uid)) {
                    throw DavError("Unter dem Namen \"" + e.uid + kSuffix +
                                   "\" liegt ein fremder Termin; er bleibt unberührt, \"" + e.summary +
                                   "\" wird nicht veröffentlicht.");
                }
                steps.push_back({Change::Create, e.uid, e.summary, &e, client.memberUrl(e.uid + kSuffix), {}});
                continue;
            }
            const std::optional<Shown> mine = ShownBy(e.text);
            if (mine && mine->canonical == h->second.shown.canonical) {
                ++result.unchanged;
            } else {
                steps.push_back({Change::Update, e.uid, e.summary, &e, h->second.url, h->second.etag});
            }
            held.erase(h);
        }
        // What the server calls them is its own text: shown as a message value.
        for (const auto& [uid, h] : held)
            steps.push_back({Change::Delete, uid, MessageValue(h.shown.summary), nullptr, h.url, h.etag});
        // New ones first, then the changed, then the removed, each in the order of the file.
        std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.change < b.change; });

        if (!options.dryRun) {
            for (const Step& s : steps) Execute(client, s);
        }
    } catch (const DavError& e) {
        return CalDavPublishResult{e.what(), {}, {}, 0, 0, 0, 0, false};
    }

    // Only now, so that a failed run says one thing only.
    for (const SkippedEntry& s : events.skipped) result.notes.push_back(SkippedMessage(s));
    result.notes.insert(result.notes.end(), leftAlone.begin(), leftAlone.end());
    for (const Step& s : steps) {
        const char* what = s.change == Change::Create ? "neu" : s.change == Change::Update ? "geändert" : "gelöscht";
        ++(s.change == Change::Create ? result.created : s.change == Change::Update ? result.updated : result.deleted);
        if (options.dryRun) result.changes.push_back(std::string(what) + ": " + s.summary);
    }
    return result;
}
