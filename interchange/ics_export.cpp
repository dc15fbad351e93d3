// The iCalendar export: which day of the year an entry falls on, as the check counts it, and
// the events, alarms and texts that libical writes, escapes and folds.
#include "interchange/ics_export.h"

#include <libical/ical.h>

#include <QCryptographicHash>
#include <QDate>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "check/evaluation.h"
#include "database/cp850.h"
#include "database/datafile.h"

namespace {

// An entry without a usable year starts in a leap year, so that a 29 February has its own
// first day; the year is shown nowhere.
constexpr int kYearlessStart = 2000;
// QDate's Julian day of 1 January of year 1, which is day 1 of DayNumber.
constexpr qint64 kJulianDayOfDayOne = 1721426;
// Every UID of ours ends so; a calendar holding other events can tell ours apart.
constexpr const char* kUidDomain = "@gedenkor";

// The calendar day on which the check looks for day/month in year: a day past the end of its
// month runs on into the next, as in the evaluation (29.02. is 01.03. in a common year).
QDate CheckedDate(int year, int month, int day) {
    return QDate::fromJulianDay(DayNumber(year, month, day) - 1 + kJulianDayOfDayOne);
}

std::string twoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string dayMonth(int day, int month) { return twoDigits(day) + "." + twoDigits(month) + "."; }
std::string dayMonth(const QDate& d) { return dayMonth(d.day(), d.month()); }

std::string trimmedBlanks(std::string s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// How one entry recurs: the rule, its first day, and a sentence for the description when
// the stored day does not exist in every year.
struct Recurrence {
    std::string rule;    // RRULE value
    std::string rscale;  // the same days in RFC 7529 form, when there is one
    QDate first;         // DTSTART
    std::string runOverNote;
};

Recurrence RecurrenceOf(int day, int month, int startYear) {
    Recurrence r;
    r.first = CheckedDate(startYear, month, day);
    if (month == 2 && day >= 29) {
        // 29 to 31 February: the check counts on from 28 February, so the anniversary is the
        // same day of the year in every year (60th to 62nd), which RFC 5545 states directly
        // and every reader expands. The RFC 7529 form says the same for 29 February only.
        r.rule = "FREQ=YEARLY;BYYEARDAY=" + std::to_string(31 + day);
        const QDate leap = CheckedDate(kYearlessStart, month, day);
        const QDate common = CheckedDate(kYearlessStart + 1, month, day);
        if (day == 29) {
            r.rscale = "RSCALE=GREGORIAN;FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29;SKIP=FORWARD";
            r.runOverNote = "In Jahren ohne 29.02. am " + dayMonth(common);
        } else {
            r.runOverNote = "Den " + dayMonth(day, month) + " gibt es nicht: am " + dayMonth(leap) +
                            " in Schaltjahren, sonst am " + dayMonth(common);
        }
        return r;
    }
    // Every other day falls on the same month and day each year, after any run-over
    // (31.04. is always 01.05.).
    const QDate any = CheckedDate(kYearlessStart + 1, month, day);
    r.rule = "FREQ=YEARLY;BYMONTH=" + std::to_string(any.month()) + ";BYMONTHDAY=" + std::to_string(any.day());
    if (any.day() != day) r.runOverNote = "Den " + dayMonth(day, month) + " gibt es nicht: am " + dayMonth(any);
    return r;
}

icaltimetype DateValue(const QDate& d) {
    icaltimetype t = icaltime_null_date();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    return t;
}

// The identity of an entry for its UID: who, what and which day. The year and the windows
// may change without making it another event.
std::string IdentityOf(const AnniversaryEntry& e, int day, int month) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const std::string* f : {&e.Surname, &e.FirstName, &e.Kind}) {
        h.addData(QByteArrayView(f->data(), static_cast<qsizetype>(f->size())));
        h.addData(QByteArrayView("\0", 1));
    }
    h.addData(QByteArray::number(day) + '.' + QByteArray::number(month));
    return h.result().left(16).toHex().toStdString();
}

struct Candidate {
    std::size_t index;  // in the lines
    AnniversaryEntry entry;
    int day, month;
    std::string identity;
    std::string uid;
};

icalcomponent* EventOf(const Candidate& c, const icaltimetype& stamp) {
    const AnniversaryEntry& e = c.entry;
    const std::int32_t year = ReadNumber(e.Year);
    const bool hasYear = year >= 1 && year <= 9999;
    const Recurrence rec = RecurrenceOf(c.day, c.month, hasYear ? year : kYearlessStart);

    const auto text = &cp850::toPrintableUtf8;
    const std::string kind = e.Kind.empty() ? std::string("Jahrestag") : text(e.Kind);
    const std::string name = trimmedBlanks(text(e.FirstName) + " " + text(e.Surname));
    const std::string summary = name.empty() ? kind : kind + ": " + name;
    // The date as stored and as the check shows it, year included.
    std::string description =
        kind + (name.empty() ? "" : " von " + name) + " am " + text(e.Day) + "." + text(e.Month) + "." + text(e.Year);
    if (!rec.runOverNote.empty()) description += "\n" + rec.runOverNote;

    icalcomponent* ev = icalcomponent_new_vevent();
    icalcomponent_add_property(ev, icalproperty_new_uid(c.uid.c_str()));
    icalcomponent_add_property(ev, icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(ev, icalproperty_new_dtstart(DateValue(rec.first)));
    icalcomponent_add_property(ev, icalproperty_new_dtend(DateValue(rec.first.addDays(1))));
    icalcomponent_add_property(ev, icalproperty_new_rrule(icalrecurrencetype_from_string(rec.rule.c_str())));
    if (!rec.rscale.empty()) {
        // Readers that know RFC 7529 and those that do not both expand the RRULE above to the
        // same days; two RRULEs would give those that know both every day twice.
        icalproperty* x = icalproperty_new_x(rec.rscale.c_str());
        icalproperty_set_x_name(x, "X-GEDENKOR-RRULE");
        icalcomponent_add_property(ev, x);
    }
    icalcomponent_add_property(ev, icalproperty_new_summary(summary.c_str()));
    icalcomponent_add_property(ev, icalproperty_new_description(description.c_str()));
    icalcomponent_add_property(ev, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));

    const std::int32_t ahead = ReadNumber(e.DaysAhead);
    if (ahead > 0) {
        icalcomponent* alarm = icalcomponent_new_valarm();
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icaltriggertype trigger{};
        trigger.time = icaltime_null_time();
        trigger.duration = icaldurationtype_null_duration();
        trigger.duration.is_neg = 1;
        trigger.duration.days = static_cast<unsigned int>(ahead);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_property(alarm, icalproperty_new_description(summary.c_str()));
        icalcomponent_add_component(ev, alarm);
    }
    return ev;
}

// The entries that give events, with their UIDs; the others go to skipped.
std::vector<Candidate> CandidatesOf(const std::vector<std::string>& lines, std::vector<SkippedEntry>& skipped) {
    std::vector<Candidate> events;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        AnniversaryEntry e = ParseEntryLine(lines[i]);
        const std::int32_t day = ReadNumber(e.Day);
        const std::int32_t month = ReadNumber(e.Month);
        if (day < 1 || day > 31 || month < 1 || month > 12) {
            skipped.push_back({i + 1, lines[i]});
            continue;
        }
        std::string identity = IdentityOf(e, day, month);
        events.push_back({i, std::move(e), day, month, std::move(identity), {}});
    }

    // Entries of the same identity (the file may hold identical lines) get a running number,
    // counted in the order of their lines, so that it does not depend on the file's order.
    std::map<std::string, std::vector<Candidate*>> byIdentity;
    for (Candidate& c : events) byIdentity[c.identity].push_back(&c);
    for (auto& [id, group] : byIdentity) {
        std::stable_sort(group.begin(), group.end(),
                         [&](const Candidate* a, const Candidate* b) { return lines[a->index] < lines[b->index]; });
        for (std::size_t n = 0; n < group.size(); ++n)
            group[n]->uid = id + (n == 0 ? "" : "-" + std::to_string(n + 1)) + kUidDomain;
    }
    return events;
}

icaltimetype StampValue(const QDateTime& stamp) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(stamp.toSecsSinceEpoch()), 0,
                                         icaltimezone_get_utc_timezone());
}

icalcomponent* NewCalendar() {
    icalcomponent* cal = icalcomponent_new_vcalendar();
    icalcomponent_add_property(cal, icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal, icalproperty_new_prodid("-//Gedenkor//gedenkor-cli " GEDENKOR_VERSION "//DE"));
    icalcomponent_add_property(cal, icalproperty_new_calscale("GREGORIAN"));
    return cal;
}

// The text of a calendar, which is freed.
std::string TextOf(icalcomponent* cal) {
    const std::unique_ptr<char, decltype(&icalmemory_free_buffer)> text(icalcomponent_as_ical_string_r(cal),
                                                                        &icalmemory_free_buffer);
    icalcomponent_free(cal);
    return text ? std::string(text.get()) : std::string();
}

}  // namespace

std::string SkippedMessage(const SkippedEntry& skipped) {
    return "Zeile " + std::to_string(skipped.lineNumber) +
           " übersprungen, Tag oder Monat ungültig (die Prüfung meldet den Eintrag nie): " +
           cp850::toPrintableUtf8(skipped.line);
}

CalendarExport ExportCalendar(const std::vector<std::string>& lines, const QDateTime& stamp) {
    CalendarExport out;
    const std::vector<Candidate> events = CandidatesOf(lines, out.skipped);
    const icaltimetype stampValue = StampValue(stamp);
    icalcomponent* cal = NewCalendar();
    icalproperty* name = icalproperty_new_x("Gedenkor");
    icalproperty_set_x_name(name, "X-WR-CALNAME");
    icalcomponent_add_property(cal, name);
    for (const Candidate& c : events) icalcomponent_add_component(cal, EventOf(c, stampValue));
    out.events = events.size();
    out.text = TextOf(cal);
    return out;
}

CalendarEvents ExportEvents(const std::vector<std::string>& lines, const QDateTime& stamp) {
    CalendarEvents out;
    const std::vector<Candidate> events = CandidatesOf(lines, out.skipped);
    const icaltimetype stampValue = StampValue(stamp);
    out.events.reserve(events.size());
    for (const Candidate& c : events) {
        icalcomponent* cal = NewCalendar();
        icalcomponent* ev = EventOf(c, stampValue);
        icalcomponent_add_component(cal, ev);
        CalendarEvent e;
        e.uid = c.uid;
        e.summary = icalcomponent_get_summary(ev);
        e.text = TextOf(cal);
        out.events.push_back(std::move(e));
    }
    return out;
}

bool IsExportedUid(const std::string& uid) {
    // 32 hex digits, a running number from 2 on for identical entries, the domain.
    const std::string domain = kUidDomain;
    if (uid.size() < 32 + domain.size() || uid.compare(uid.size() - domain.size(), domain.size(), domain) != 0)
        return false;
    const std::string body = uid.substr(0, uid.size() - domain.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (i < 32 ? !std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))
                   : (i == 32 ? c != '-' : !std::isdigit(static_cast<unsigned char>(c))))
            return false;
    }
    return body.size() == 32 || body.size() > 33;
}
