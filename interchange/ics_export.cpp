// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The iCalendar export: which day of the year an entry falls on, as the check counts it, the
// UIDs, and the content lines of the events, escaped and folded as libical writes them.
//
// The text is written here rather than by libical: libical keeps a whole calendar as a tree
// (about 8 KB per event) and cannot write dates after the year 3000 or a date of the year 1.
// The lines are the same, byte for byte, as libical's for every event libical can write
// (a test holds the two side by side).
#include "interchange/ics_export.h"

#include <QCryptographicHash>
#include <QDate>
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "core/cp850.h"
#include "core/datafile.h"
#include "core/evaluation.h"
#include "core/fieldrules.h"
#include "core/textbits.h"
#include "interchange/message_text.h"

namespace {

// An entry without a usable year starts in a leap year, so that a 29 February has its own
// first day; the year is shown nowhere.
constexpr int kYearlessStart = 2000;
// QDate's Julian day of 1 January of year 1, which is day 1 of DayNumber.
constexpr qint64 kJulianDayOfDayOne = 1721426;
// Every UID of ours ends so; a calendar holding other events can tell ours apart.
constexpr const char* kUidDomain = "@gedenkor";
// The calendar goes out in pieces of about this size.
constexpr std::size_t kPieceSize = std::size_t{1} << 16;

// ---- Content lines ------------------------------------------------------------------------

// Where libical starts the next physical line of a content line (line holds the whole
// content line with its CR LF): within 75 octets, after the last ";", ":" or blank if there
// is one, else before the last character that begins a UTF-8 sequence.
std::size_t NextLineStart(std::string_view line, std::size_t start) {
    constexpr std::size_t kWidth = 75;
    const std::size_t left = line.size() - start;
    if (left < kWidth) return line.size();
    for (std::size_t pos = start + kWidth - 2; pos > start; --pos)
        if (line[pos] == ';' || line[pos] == ':' || line[pos] == ' ') return pos + 1;
    for (std::size_t pos = start + kWidth - 1; pos > start; --pos) {
        const auto c = static_cast<unsigned char>(line[pos]);
        if ((c & 0x80) == 0 || (c & 0xC0) == 0xC0) return pos;
    }
    return start + kWidth - 1;
}

// Appends "name:value" CR LF, folded.
void AppendProperty(std::string& out, std::string_view name, std::string_view value) {
    thread_local std::string line;
    line.assign(name);
    line += ':';
    line += value;
    line += "\r\n";
    for (std::size_t start = 0; start < line.size();) {
        const std::size_t next = NextLineStart(line, start);
        if (start > 0) out += "\r\n ";
        out.append(line, start, next - start);
        start = next;
    }
}

// A TEXT value (RFC 5545 3.3.11): "\", ";" and "," escaped, a line break as "\n"; the other
// control characters never reach here (the texts are made printable first) but for the tab,
// which TEXT allows as it is.
std::string EscapedText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
            case '\b':
            case '\f':
                break;
            case ';':
            case ',':
            case '\\':
                out += '\\';
                out += c;
                break;
            default:
                out += c;
        }
    }
    return out;
}

void AppendText(std::string& out, std::string_view name, std::string_view text) {
    AppendProperty(out, name, EscapedText(text));
}

std::string DateValue(const QDate& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year(), d.month(), d.day());
    return buf;
}

std::string StampValue(const QDateTime& stamp) {
    const QDateTime utc = stamp.toUTC();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02dZ", utc.date().year(), utc.date().month(),
                  utc.date().day(), utc.time().hour(), utc.time().minute(), utc.time().second());
    return buf;
}

void AppendCalendarHead(std::string& out, bool named) {
    out += "BEGIN:VCALENDAR\r\n";
    AppendProperty(out, "VERSION", "2.0");
    AppendProperty(out, "PRODID", "-//Gedenkor//gedenkor-cli " GEDENKOR_VERSION "//DE");
    AppendProperty(out, "CALSCALE", "GREGORIAN");
    if (named) AppendProperty(out, "X-WR-CALNAME", "Gedenkor");
}

void AppendCalendarEnd(std::string& out) { out += "END:VCALENDAR\r\n"; }

// ---- The days of an entry -----------------------------------------------------------------

// The calendar day on which the check looks for day/month in year: a day past the end of its
// month runs on into the next, as in the evaluation (29.02. is 01.03. in a common year).
QDate CheckedDate(int year, int month, int day) {
    return QDate::fromJulianDay(DayNumber(year, month, day) - 1 + kJulianDayOfDayOne);
}

std::string dayMonth(int day, int month) { return TwoDigits(day) + "." + TwoDigits(month) + "."; }
std::string dayMonth(const QDate& d) { return dayMonth(d.day(), d.month()); }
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
    r.rule = "FREQ=YEARLY;BYMONTHDAY=" + std::to_string(any.day()) + ";BYMONTH=" + std::to_string(any.month());
    if (any.day() != day) r.runOverNote = "Den " + dayMonth(day, month) + " gibt es nicht: am " + dayMonth(any);
    return r;
}

// ---- UIDs ---------------------------------------------------------------------------------

using Identity = std::array<unsigned char, 16>;

// The identity of an entry for its UID: who, what and which day. The year and the windows
// may change without making it another event.
Identity IdentityOf(const AnniversaryEntry& e, int day, int month) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const std::string* f : {&e.Surname, &e.FirstName, &e.Kind}) {
        h.addData(QByteArrayView(f->data(), static_cast<qsizetype>(f->size())));
        h.addData(QByteArrayView("\0", 1));
    }
    h.addData(QByteArray::number(day) + '.' + QByteArray::number(month));
    const QByteArray digest = h.result();
    Identity id;
    std::memcpy(id.data(), digest.constData(), id.size());
    return id;
}

std::string HexOf(const Identity& id) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * id.size());
    for (const unsigned char b : id) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// A quick 64-bit digest of the same fields, for the first round, where every entry is seen.
std::uint64_t QuickIdentityOf(const EntryFields& f, int day, int month) {
    thread_local std::string key;
    key.assign(f.field[0]);
    key += '\0';
    key += f.field[1];
    key += '\0';
    key += f.field[2];
    key += '\0';
    key += static_cast<char>(day);
    key += static_cast<char>(month);
    return std::hash<std::string_view>{}(key);
}

// In a file in the order of its lines (as the program writes it), the entries of one
// surname, first name and kind stand together, and within them those of one day and month
// in the order of their lines: their running numbers need one counter per day and month of
// the current group, whatever the length of the list. That holds for lines whose first three
// fields are followed by their ";" ("plain" lines); the text up to it names the group.
std::size_t PlainGroupLength(std::string_view line, const EntryFields& f) {
    const char* const base = line.data();
    const std::size_t a = f.field[0].size(), b = a + 1 + f.field[1].size(), c = b + 1 + f.field[2].size();
    const bool plain = f.field[0].data() == base && f.field[1].data() == base + a + 1 &&
                       f.field[2].data() == base + b + 1 && c < line.size() && line[a] == ';' && line[b] == ';' &&
                       line[c] == ';';
    return plain ? c + 1 : 0;
}

class SortedNumbers {
public:
    // 0 for the first entry of an identity, 1 for the second and so on.
    std::size_t next(std::string_view group, int day, int month) {
        if (group != group_) {
            group_.assign(group);
            taken_.fill(0);
        }
        return taken_[static_cast<std::size_t>(day * 13 + month)]++;
    }

private:
    std::string group_;
    std::array<std::uint32_t, 32 * 13> taken_{};
};

// The running numbers of the entries of any other file: counted in the order of their lines,
// so that they do not depend on the order of the file. Memory grows with the groups of entries
// that share an identity, not with the list:
class RunningNumbers {
public:
    explicit RunningNumbers(std::uint64_t expectedEntries) {
        std::size_t counters = 1024;
        while (counters < 16 * expectedEntries && counters < (std::size_t{1} << 27)) counters *= 2;
        words_.assign(counters / 32, 0);
        mask_ = counters - 1;
    }

    // Round 1.
    void count(std::uint64_t quick) {
        for (const std::size_t cell : cellsOf(quick)) {
            std::uint64_t& word = words_[cell / 32];
            const unsigned shift = 2 * (cell % 32);
            if (((word >> shift) & 3) < 2) word += std::uint64_t{1} << shift;
        }
    }
    bool maybeShared(std::uint64_t quick) const {
        for (const std::size_t cell : cellsOf(quick))
            if (((words_[cell / 32] >> (2 * (cell % 32))) & 3) < 2) return false;
        return true;
    }

    // Round 2, for the entries that are maybe shared, in file order.
    void note(const Identity& id, std::string_view line) {
        Group& g = groups_[id];
        if (g.count > 0 && line < g.last && g.inOrder) {
            g.inOrder = false;
            ++outOfOrder_;
        }
        ++g.count;
        if (g.inOrder) g.last.assign(line);
    }
    bool needsLines() const { return outOfOrder_ > 0; }

    // Round 3, only when needsLines(): the lines of the groups that came out of order.
    void hold(const Identity& id, std::string_view line) {
        const auto g = groups_.find(id);
        if (g == groups_.end() || g->second.inOrder) return;
        ++g->second.lines[std::string(line)].count;
    }
    void settle() {
        for (auto& [id, g] : groups_) {
            g.last = std::string();
            std::size_t before = 0;
            for (auto& [line, place] : g.lines) {
                place.before = before;
                before += place.count;
            }
        }
    }

    // Round 4: 0 for the first entry of an identity, 1 for the second and so on.
    std::size_t next(std::uint64_t quick, const Identity& id, std::string_view line) {
        if (!maybeShared(quick)) return 0;
        const auto g = groups_.find(id);
        if (g == groups_.end()) return 0;
        if (g->second.inOrder) return g->second.taken++;
        const auto place = g->second.lines.find(line);
        if (place == g->second.lines.end()) return 0;  // the file changed between the rounds
        return place->second.before + place->second.taken++;
    }

private:
    std::array<std::size_t, 4> cellsOf(std::uint64_t quick) const {
        const auto a = static_cast<std::uint32_t>(quick);
        const auto b = static_cast<std::uint32_t>(quick >> 32) | 1;
        std::array<std::size_t, 4> cells{};
        for (std::uint32_t k = 0; k < 4; ++k) cells[k] = (a + k * b) & mask_;
        return cells;
    }

    struct Place {
        std::size_t count = 0;   // lines of this text in the group
        std::size_t before = 0;  // lines of the group that sort before it
        std::size_t taken = 0;   // numbers handed out to it so far
    };
    struct Group {
        std::size_t count = 0;
        std::size_t taken = 0;
        bool inOrder = true;
        std::string last;                                 // while in order: the last line seen
        std::map<std::string, Place, std::less<>> lines;  // out of order only
    };
    std::vector<std::uint64_t> words_;  // 32 counters of two bits each; a counter stops at 2
    std::size_t mask_ = 0;
    std::map<Identity, Group> groups_;
    std::size_t outOfOrder_ = 0;
};

// ---- Events -------------------------------------------------------------------------------

// The day and month of an entry when the check can report it.
bool ReportableDay(std::string_view dayText, std::string_view monthText, std::int32_t& day, std::int32_t& month) {
    day = ReadNumber(dayText);
    month = ReadNumber(monthText);
    return DayAndMonthReportable(day, month);
}
bool ReportableDay(const AnniversaryEntry& e, std::int32_t& day, std::int32_t& month) {
    return ReportableDay(e.Day, e.Month, day, month);
}

struct EventText {
    std::string uid;
    std::string summary;  // UTF-8
    std::string text;     // BEGIN:VEVENT ... END:VEVENT
};

// The event of a reportable entry. reminderLeftOut is set when DaysAhead asks for a reminder
// that would come before 1 January of year 1.
void MakeEvent(const AnniversaryEntry& e, int day, int month, const std::string& uid, const std::string& stamp,
               EventText& ev, bool& reminderLeftOut) {
    const std::int32_t year = ReadNumber(e.Year);
    const bool hasYear = year >= 1 && year <= 9999;
    const Recurrence rec = RecurrenceOf(day, month, hasYear ? year : kYearlessStart);

    const auto text = &cp850::toPrintableUtf8;
    const std::string kind = e.Kind.empty() ? std::string("Jahrestag") : text(e.Kind);
    const std::string name = Trimmed(text(e.FirstName) + " " + text(e.Surname), " ");
    ev.summary = name.empty() ? kind : kind + ": " + name;
    // The date as stored and as the check shows it, year included.
    std::string description =
        kind + (name.empty() ? "" : " von " + name) + " am " + text(e.Day) + "." + text(e.Month) + "." + text(e.Year);
    if (!rec.runOverNote.empty()) description += "\n" + rec.runOverNote;

    std::string& out = ev.text;
    out.clear();
    out += "BEGIN:VEVENT\r\n";
    AppendText(out, "UID", uid);
    AppendProperty(out, "DTSTAMP", stamp);
    AppendProperty(out, "DTSTART;VALUE=DATE", DateValue(rec.first));
    // An all-day event without an end lasts its one day (RFC 5545 3.6.1): the way to say so
    // on 31 December 9999, whose next day has no date.
    if (rec.first < QDate(9999, 12, 31)) AppendProperty(out, "DTEND;VALUE=DATE", DateValue(rec.first.addDays(1)));
    AppendProperty(out, "RRULE", rec.rule);
    // Readers that know RFC 7529 and those that do not both expand the RRULE above to the
    // same days; two RRULEs would give those that know both every day twice.
    if (!rec.rscale.empty()) AppendProperty(out, "X-GEDENKOR-RRULE", rec.rscale);
    AppendText(out, "SUMMARY", ev.summary);
    AppendText(out, "DESCRIPTION", description);
    AppendProperty(out, "TRANSP", "TRANSPARENT");

    const std::int32_t ahead = ReadNumber(e.DaysAhead);
    // The reminder of the first day must have a day of its own: at most as many days before
    // it as there are from 1 January of year 1.
    const qint64 daysSinceDayOne = rec.first.toJulianDay() - kJulianDayOfDayOne;
    reminderLeftOut = ahead > 0 && ahead > daysSinceDayOne;
    if (ahead > 0 && !reminderLeftOut) {
        out += "BEGIN:VALARM\r\n";
        AppendProperty(out, "ACTION", "DISPLAY");
        AppendProperty(out, "TRIGGER", "-P" + std::to_string(ahead) + "D");
        AppendText(out, "DESCRIPTION", ev.summary);
        out += "END:VALARM\r\n";
    }
    out += "END:VEVENT\r\n";
}

// One round over the lines: calls onLine(lineNumber, line) for each, in file order.
using LineRound = std::function<void(const std::function<void(std::size_t, std::string_view)>&)>;

// The events of the lines, in their order, through onEvent; what is left out through
// onSkipped. Returns false when onEvent did (the export then stops).
bool ForEachEvent(const LineRound& round, std::uint64_t expectedEntries, const QDateTime& stamp,
                  const std::function<bool(const EventText&)>& onEvent, const SkippedSink& onSkipped) {
    // The running numbers of entries that share an identity (the file may hold identical
    // lines) are counted in the order of their lines. The first round finds out whether the
    // file is in that order already.
    bool sorted = true;
    std::string previous;
    round([&](std::size_t number, std::string_view line) {
        if (!sorted) return;
        if (number > 1 && line < previous) sorted = false;
        previous.assign(line);
        const EntryFields f = SplitEntryLine(line);
        std::int32_t day, month;
        if (ReportableDay(f.field[3], f.field[4], day, month) && PlainGroupLength(line, f) == 0) sorted = false;
    });

    SortedNumbers sortedNumbers;
    std::optional<RunningNumbers> numbers;
    if (!sorted) {
        // A round over the entries the check can report: fn(line, fields, day, month).
        const auto overReportable = [&](const auto& fn) {
            round([&](std::size_t, std::string_view line) {
                const EntryFields f = SplitEntryLine(line);
                std::int32_t day, month;
                if (ReportableDay(f.field[3], f.field[4], day, month)) fn(line, f, day, month);
            });
        };
        numbers.emplace(expectedEntries);
        overReportable([&](std::string_view, const EntryFields& f, int day, int month) {
            numbers->count(QuickIdentityOf(f, day, month));
        });
        overReportable([&](std::string_view line, const EntryFields& f, int day, int month) {
            if (numbers->maybeShared(QuickIdentityOf(f, day, month)))
                numbers->note(IdentityOf(ParseEntryLine(line), day, month), line);
        });
        if (numbers->needsLines()) {
            overReportable([&](std::string_view line, const EntryFields& f, int day, int month) {
                if (numbers->maybeShared(QuickIdentityOf(f, day, month)))
                    numbers->hold(IdentityOf(ParseEntryLine(line), day, month), line);
            });
        }
        numbers->settle();
    }

    const std::string stampValue = StampValue(stamp);
    EventText ev;
    bool going = true;
    round([&](std::size_t number, std::string_view line) {
        if (!going) return;
        const AnniversaryEntry e = ParseEntryLine(line);
        std::int32_t day, month;
        if (!ReportableDay(e, day, month)) {
            onSkipped({number, std::string(line), false});
            return;
        }
        const Identity id = IdentityOf(e, day, month);
        const EntryFields f = SplitEntryLine(line);
        const std::size_t n = numbers ? numbers->next(QuickIdentityOf(f, day, month), id, line)
                                      : sortedNumbers.next(line.substr(0, PlainGroupLength(line, f)), day, month);
        ev.uid = HexOf(id) + (n == 0 ? "" : "-" + std::to_string(n + 1)) + kUidDomain;
        bool reminderLeftOut = false;
        MakeEvent(e, day, month, ev.uid, stampValue, ev, reminderLeftOut);
        if (reminderLeftOut) onSkipped({number, std::string(line), true});
        going = onEvent(ev);
    });
    return going;
}

LineRound RoundOver(const std::vector<std::string>& lines) {
    return [&lines](const std::function<void(std::size_t, std::string_view)>& onLine) {
        for (std::size_t i = 0; i < lines.size(); ++i) onLine(i + 1, lines[i]);
    };
}

}  // namespace

std::string SkippedMessage(const SkippedEntry& skipped) {
    const std::string line = MessageValue(cp850::toPrintableUtf8(skipped.line));
    const std::string where = "Zeile " + std::to_string(skipped.lineNumber);
    const AnniversaryEntry e = ParseEntryLine(skipped.line);
    std::int32_t day, month;
    if (!skipped.reminderOnly || !ReportableDay(e, day, month))
        return where + " übersprungen, Tag oder Monat ungültig (die Prüfung meldet den Eintrag nie): " + line;
    const std::int32_t year = ReadNumber(e.Year);
    const QDate first = RecurrenceOf(day, month, year >= 1 && year <= 9999 ? year : kYearlessStart).first;
    char date[16];
    std::snprintf(date, sizeof date, "%02d.%02d.%04d", first.day(), first.month(), first.year());
    const std::int32_t ahead = ReadNumber(e.DaysAhead);
    return where + " ohne Erinnerung exportiert: " + std::to_string(ahead) + (ahead == 1 ? " Tag" : " Tage") +
           " vor dem " + date +
           ", dem ersten Termin, liegt kein Tag eines Kalenders (der erste ist der 01.01.0001): " + line;
}

CalendarExport ExportCalendar(const std::vector<std::string>& lines, const QDateTime& stamp) {
    CalendarExport out;
    AppendCalendarHead(out.text, true);
    ForEachEvent(
        RoundOver(lines), lines.size(), stamp,
        [&](const EventText& ev) {
            out.text += ev.text;
            ++out.events;
            return true;
        },
        [&](const SkippedEntry& s) { out.skipped.push_back(s); });
    AppendCalendarEnd(out.text);
    return out;
}

StreamedCalendar StreamCalendar(const EntryFile& file, const QDateTime& stamp, const CalendarSink& out,
                                const SkippedSink& onSkipped) {
    StreamedCalendar result;
    // Every round reads the file as it was opened, up to the size it had then.
    const std::uint64_t size = file.size();
    const LineRound round = [&](const std::function<void(std::size_t, std::string_view)>& onLine) {
        std::size_t number = 0;
        EntryLineSplitter splitter([&](std::string_view line) { onLine(++number, line); });
        file.read(0, size, splitter);
    };
    std::string piece;
    piece.reserve(kPieceSize + 4096);
    const auto flush = [&] {
        if (result.written && !piece.empty()) result.written = out(piece);
        piece.clear();
        return result.written;
    };
    AppendCalendarHead(piece, true);
    // About one entry in 32 bytes of file: the filter of RunningNumbers is sized on it.
    ForEachEvent(
        round, size / 32, stamp,
        [&](const EventText& ev) {
            piece += ev.text;
            ++result.events;
            return piece.size() < kPieceSize || flush();
        },
        [&](const SkippedEntry& s) {
            ++(s.reminderOnly ? result.remindersLeftOut : result.skipped);
            onSkipped(s);
        });
    if (result.written) {
        AppendCalendarEnd(piece);
        flush();
    }
    return result;
}

CalendarEvents ExportEvents(const std::vector<std::string>& lines, const QDateTime& stamp) {
    CalendarEvents out;
    ForEachEvent(
        RoundOver(lines), lines.size(), stamp,
        [&](const EventText& ev) {
            CalendarEvent e;
            e.uid = ev.uid;
            e.summary = ev.summary;
            AppendCalendarHead(e.text, false);
            e.text += ev.text;
            AppendCalendarEnd(e.text);
            out.events.push_back(std::move(e));
            return true;
        },
        [&](const SkippedEntry& s) { out.skipped.push_back(s); });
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
