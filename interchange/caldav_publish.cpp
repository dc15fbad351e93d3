// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// caldav-publish: what the server holds is read back (PROPFIND for the names and ETags, a
// multiget for our events), compared with the export event by event, and only the difference
// is sent, each write conditional on the ETag that was read.
#include "interchange/caldav_publish.h"

#include <libical/ical.h>

#include <QDateTime>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "core/datafile.h"
#include "core/errorline.h"
#include "interchange/ics_export.h"

namespace {

constexpr const char* kSuffix = ".ics";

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

int PublishToCalDav(const CalDavPublishOptions& options) {
    EntryLines file;
    try {
        file = ReadEntryLines(options.dataPath);
    } catch (const FileError& e) {
        CliError(e.what());
        return 1;
    }
    if (!file.found) {
        CliError("Die Datei \"" + options.dataPath + "\" wurde nicht gefunden.");
        return 1;
    }
    const CalendarEvents events = ExportEvents(file.lines, QDateTime::currentDateTimeUtc());

    std::vector<Step> steps;
    std::size_t unchanged = 0;
    try {
        DavClient client(options.url, options.connect);

        // Our events are those named UID.ics with a UID of ours that they hold themselves;
        // anything else in the collection is someone else's and is never read or written.
        std::vector<std::string> ourHrefs;
        for (const DavMember& m : ListCollection(client, DavCollectionKind::Calendar)) {
            const std::string name = DavClient::nameOf(m.href);
            if (name.size() > std::string(kSuffix).size() && name.compare(name.size() - 4, 4, kSuffix) == 0 &&
                IsExportedUid(name.substr(0, name.size() - 4)))
                ourHrefs.push_back(m.href);
        }
        std::map<std::string, Held> held;   // by UID
        std::map<std::string, bool> taken;  // names holding a foreign event
        for (const DavMember& m : FetchMembers(client, DavCollectionKind::Calendar, ourHrefs)) {
            const std::string name = DavClient::nameOf(m.href);
            const std::string uid = name.substr(0, name.size() - 4);
            const std::optional<Shown> shown = ShownBy(m.data);
            if (!shown || shown->uid != uid) {
                taken[uid] = true;
                continue;
            }
            held[uid] = Held{client.resolve(m.href), m.etag, *shown};
        }

        for (const CalendarEvent& e : events.events) {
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
            const std::optional<Shown> ours = ShownBy(e.text);
            if (ours && ours->canonical == h->second.shown.canonical) {
                ++unchanged;
            } else {
                steps.push_back({Change::Update, e.uid, e.summary, &e, h->second.url, h->second.etag});
            }
            held.erase(h);
        }
        for (const auto& [uid, h] : held)
            steps.push_back({Change::Delete, uid, h.shown.summary, nullptr, h.url, h.etag});
        // New ones first, then the changed, then the removed, each in the order of the file.
        std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.change < b.change; });

        if (!options.dryRun) {
            for (const Step& s : steps) Execute(client, s);
        }
    } catch (const DavError& e) {
        CliError(e.what());
        return 1;
    }

    // Only now, so that a failed run says one thing only.
    for (const SkippedEntry& s : events.skipped) CliError(SkippedMessage(s));
    std::size_t counts[3] = {0, 0, 0};
    for (const Step& s : steps) {
        ++counts[static_cast<int>(s.change)];
        if (options.dryRun) {
            const char* what = s.change == Change::Create   ? "neu"
                               : s.change == Change::Update ? "geändert"
                                                            : "gelöscht";
            std::printf("%s: %s\n", what, s.summary.c_str());
        }
    }
    std::printf("%zu neu, %zu geändert, %zu gelöscht, %zu unverändert.\n", counts[0], counts[1], counts[2], unchanged);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
