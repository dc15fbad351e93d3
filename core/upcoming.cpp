// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// What is coming within the next days, in date order, read in as few passes over the file
// as the memory bound allows.
#include "core/upcoming.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <vector>

#include "core/fieldrules.h"
#include "core/stretchwork.h"

namespace {

void appendZeroPadded(std::string& out, std::int64_t v, int width = 0) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    for (auto n = r.ptr - buf; n < width; ++n) out += '0';
    out.append(buf, r.ptr);
}

void padTo(std::string& out, std::size_t column) {
    if (out.size() < column) out.append(column - out.size(), ' ');
}

// What a line is to the list: never reported, not within the days, or so many days away.
constexpr int Skipped = -2;
constexpr int NotWithin = -1;

struct Judged {
    int daysLeft = NotWithin;
    std::int64_t day = 0, month = 0, year = 0;
};

Judged judge(const NextAnniversary& next, int days, std::string_view line, int separators) {
    Judged j;
    EntryTail tail;
    std::string_view dayText, monthText;
    if (SplitCommonLineTail(line, separators, tail)) {
        dayText = tail.day;
        monthText = tail.month;
    } else {
        const EntryFields f = SplitEntryLine(line);
        dayText = f.field[3];
        monthText = f.field[4];
    }
    j.day = detail::ReadNumberFast(dayText);
    j.month = detail::ReadNumberFast(monthText);
    if (!DayAndMonthReportable(j.day, j.month)) {
        j.daysLeft = Skipped;
        return j;
    }
    j.daysLeft = next.daysUntil(j.day, j.month, days, j.year);
    return j;
}

[[noreturn]] void throwChanged(const EntryFile& file) {
    throw FileError("Die Datei \"" + file.path() + "\" wurde während des Lesens geändert.");
}

}  // namespace

NextAnniversary::NextAnniversary(CalendarDate today) : today_(today) {
    todayNumber_ = DayNumber(today.year, today.month, today.day);
    for (int i = 0; i < 2; ++i) {
        const std::int64_t year = std::int64_t{today.year} + i;
        for (int m = 1; m <= 12; ++m) monthStart_[i][m] = year > 9999 ? NoMonthStart : DayNumber(year, m, 1);
    }
}

std::int64_t NextAnniversary::monthStart(std::int64_t year, std::int64_t month) const {
    const std::int64_t i = year - today_.year;
    if ((i == 0 || i == 1) && month >= 1 && month <= 12 && monthStart_[i][month] != NoMonthStart)
        return monthStart_[i][month];
    return DayNumber(year, month, 1);  // refuses what cannot be counted
}

int NextAnniversary::daysUntil(std::int64_t day, std::int64_t month, int withinDays, std::int64_t& year) const {
    // Day numbers grow by one per day of the month, past its end too.
    std::int64_t a = monthStart(today_.year, month) + day - 1;
    year = today_.year;
    if (a < todayNumber_) {
        // Next year's is at least 365 days after this year's.
        if (a + 365 - todayNumber_ > withinDays) return -1;
        year = std::int64_t{today_.year} + 1;
        a = monthStart(year, month) + day - 1;
    }
    const std::int64_t d = a - todayNumber_;
    return d <= withinDays ? static_cast<int>(d) : -1;
}

namespace {

// The due lines of each day of one part of the file, as records of a length byte (lines
// hold at most 255 characters), a byte with the line's number of ";" and the line (or, when
// the first pass makes the texts, those texts one after the other); and how many lines and
// record bytes each day has, held or not.
struct DayLines {
    static constexpr std::size_t Overhead = 2;
    std::vector<std::string> held;
    std::vector<std::uint64_t> lines, bytes;
    std::uint64_t heldBytes = 0, skipped = 0;
    std::uint64_t lineCount = 0, lineBytes = 0;  // of every line read, due or not
    Utf8LineTally utf8;
    bool fits = true;

    explicit DayLines(std::size_t slots) : held(slots), lines(slots, 0), bytes(slots, 0) {}
    void hold(int day, std::string_view line, int separators) {
        std::string& h = held[static_cast<std::size_t>(day)];
        h += static_cast<char>(static_cast<unsigned char>(line.size()));
        h += static_cast<char>(static_cast<unsigned char>(std::min(separators, 255)));
        h.append(line);
    }
    void drop() {
        for (auto& h : held) std::string().swap(h);
        heldBytes = 0;
    }
};

// A held line and its number of ";", handed on in batches in date and file order.
struct Record {
    std::string_view line;
    int separators;
};
using EmitBatch = std::function<void(const std::vector<Record>&)>;
constexpr std::size_t BatchSize = 16384;

// Collects records into batches. A held string given to add() stays untouched until the
// batch that holds its last record has gone out; then it is emptied and freed.
class Batcher {
public:
    explicit Batcher(const EmitBatch& emit) : emit_(emit) { batch_.reserve(BatchSize); }
    void add(std::string& held) {
        std::string_view rest = held;
        while (!rest.empty()) {
            const std::size_t n = static_cast<unsigned char>(rest[0]);
            batch_.push_back({rest.substr(DayLines::Overhead, n), static_cast<unsigned char>(rest[1])});
            rest.remove_prefix(DayLines::Overhead + n);
            if (batch_.size() == BatchSize) emitBatch();
        }
        spent_.push_back(&held);
    }
    void flush() {
        emitBatch();
        for (std::string* h : spent_) std::string().swap(*h);
        spent_.clear();
    }

private:
    void emitBatch() {
        if (!batch_.empty()) emit_(batch_);
        batch_.clear();
    }
    const EmitBatch& emit_;
    std::vector<Record> batch_;
    std::vector<std::string*> spent_;
};

UpcomingEntry entryOf(const NextAnniversary& next, int days, const Record& r) {
    const Judged j = judge(next, days, r.line, r.separators);
    UpcomingEntry e;
    e.line = r.line;
    e.fields = SplitEntryLine(r.line);
    e.daysLeft = j.daysLeft;
    e.year = j.year;
    e.dayNumber = next.todayNumber() + j.daysLeft;
    e.date = DateOfDayNumber(e.dayNumber);
    e.weekday = WeekdayOf(e.dayNumber);
    e.age = KnownAge(j.year, e.fields.field[5]);
    return e;
}

// A large file is read, and the texts of a large batch made, in up to this many parts at once.
constexpr std::size_t MaxParts = 8;

// The reading behind ListUpcoming and WriteUpcoming: every due line, in date and file order,
// to emit in batches.
// With text, the first pass holds the texts of the due lines instead of the lines (each
// after text->separator), made right there on the processors that read the parts, and
// writes them itself when all fit; emit then only gets what later passes find.
UpcomingCounts scanUpcoming(const EntryFile& file, const NextAnniversary& next, int days, std::size_t memoryBound,
                            const EmitBatch& emit, const UpcomingText* text = nullptr) {
    if (days < 0 || days > MaxUpcomingDays) throw std::invalid_argument("ListUpcoming: days out of range");
    const auto slots = static_cast<std::size_t>(days) + 1;
    UpcomingCounts counts;
    // Feeds the lines of [begin, end) with their number of days (or Skipped, NotWithin).
    const auto read = [&](std::uint64_t begin, std::uint64_t end, const auto& onLine) {
        EntryLineSplitter splitter([&](std::string_view line, int separators) {
            onLine(line, separators, judge(next, days, line, separators).daysLeft);
        });
        file.read(begin, end, splitter);
    };

    // First pass: count every day's lines and bytes, and hold them while they fit. A large
    // file is read in up to four parts at once, each holding its share of the bound; the
    // parts are in file order, so day by day and part by part is date and file order.
    const std::uint64_t size = file.size();
    const std::size_t partCount = StretchCount(size, std::uint64_t{1} << 20, MaxParts);
    const std::vector<std::uint64_t> bounds = SplitIntoStretches(file, partCount);
    std::vector<DayLines> parts(partCount, DayLines(slots));
    const std::size_t partBound = memoryBound / partCount;
    const auto firstPass = [&](std::size_t k) {
        DayLines& part = parts[k];
        // On this thread's stack, not beside the other parts' counts (see checkStretch in core/stretchcheck.cpp).
        Utf8LineTally utf8;
        read(bounds[k], bounds[k + 1], [&](std::string_view line, int separators, int d) {
            ++part.lineCount;
            utf8.add(line);
            part.lineBytes += line.size();
            if (d == Skipped) ++part.skipped;
            if (d < 0) return;
            const std::uint64_t record = line.size() + DayLines::Overhead;
            ++part.lines[d];
            part.bytes[d] += record;
            if (!part.fits) return;
            std::uint64_t held = record;
            if (text) {
                std::string& h = part.held[static_cast<std::size_t>(d)];
                const std::size_t before = h.size();
                h += text->separator;
                text->format(entryOf(next, days, Record{line, separators}), h);
                held = h.size() - before;
            }
            if (part.heldBytes + held > partBound) {
                part.fits = false;
                part.drop();
                return;
            }
            part.heldBytes += held;
            if (!text) part.hold(d, line, separators);
        });
        part.utf8 = utf8;
    };
    StretchThreads(partCount, firstPass).run();
    counts.passes = 1;
    bool fits = true;
    for (const DayLines& part : parts) {
        counts.skipped += part.skipped;
        counts.utf8Lines.append(part.utf8);
        fits = fits && part.fits;
    }
    for (const DayLines& part : parts)
        for (std::size_t day = 0; day < slots; ++day) counts.listed += part.lines[day];
    if (fits && text) {
        // The texts, day by day and part by part, in pieces of about 64 KiB; the first text
        // has no separator before it.
        std::string out;
        bool first = true;
        for (std::size_t day = 0; day < slots; ++day)
            for (DayLines& part : parts) {
                std::string_view piece = part.held[day];
                if (piece.empty()) continue;
                if (first) piece.remove_prefix(text->separator.size());
                first = false;
                out.append(piece);
                std::string().swap(part.held[day]);
                if (out.size() >= (std::size_t{1} << 16)) {
                    text->write(out);
                    out.clear();
                }
            }
        if (!out.empty()) text->write(out);
        return counts;
    }
    Batcher batcher(emit);
    if (fits) {
        for (std::size_t day = 0; day < slots; ++day)
            for (DayLines& part : parts) batcher.add(part.held[day]);
        batcher.flush();
        return counts;
    }

    // Then stretches of days that fit, one pass over the whole file each; a day too large
    // on its own goes out in pieces as it is read, in file order.
    std::vector<std::uint64_t> dayLines(slots, 0), dayBytes(slots, 0);
    std::uint64_t totalLines = 0, totalBytes = 0;
    for (DayLines& part : parts) {
        part.drop();
        totalLines += part.lineCount;
        totalBytes += part.lineBytes;
        for (std::size_t day = 0; day < slots; ++day) {
            dayLines[day] += part.lines[day];
            dayBytes[day] += part.bytes[day];
        }
    }
    parts.erase(parts.begin() + 1, parts.end());
    DayLines& held = parts[0];
    for (std::size_t from = 0; from < slots;) {
        std::size_t to = from;
        std::uint64_t bytes = dayBytes[from];
        while (to + 1 < slots && bytes + dayBytes[to + 1] <= memoryBound) bytes += dayBytes[++to];
        const bool streamed = from == to && bytes > memoryBound;
        if (bytes == 0) {
            from = to + 1;
            continue;
        }
        const std::size_t piece = std::max<std::size_t>(memoryBound, 1024);
        // Every pass sees what the first saw: as many lines of as many bytes, as many due
        // on each day; otherwise the file was changed in place while it was read.
        std::vector<std::uint64_t> seen(slots, 0);
        std::uint64_t seenLines = 0, seenBytes = 0;
        read(0, size, [&](std::string_view line, int separators, int d) {
            ++seenLines;
            seenBytes += line.size();
            if (d >= 0) ++seen[static_cast<std::size_t>(d)];
            if (d < static_cast<int>(from) || d > static_cast<int>(to)) return;
            held.hold(d, line, separators);
            if (streamed && held.held[d].size() >= piece) {
                batcher.add(held.held[d]);
                batcher.flush();
            }
        });
        ++counts.passes;
        if (seen != dayLines || seenLines != totalLines || seenBytes != totalBytes) throwChanged(file);
        for (std::size_t day = from; day <= to; ++day) batcher.add(held.held[day]);
        batcher.flush();
        from = to + 1;
    }
    return counts;
}

}  // namespace

UpcomingCounts ListUpcoming(const EntryFile& file, CalendarDate today, int days, const UpcomingSink& sink,
                            std::size_t memoryBound) {
    const NextAnniversary next(today);
    return scanUpcoming(file, next, days, memoryBound, [&](const std::vector<Record>& batch) {
        for (const Record& r : batch) sink(entryOf(next, days, r));
    });
}

UpcomingCounts WriteUpcoming(const EntryFile& file, CalendarDate today, int days, const UpcomingText& text,
                             std::size_t memoryBound) {
    const NextAnniversary next(today);
    bool first = true;
    std::vector<std::string> pieces;
    return scanUpcoming(
        file, next, days, memoryBound,
        [&](const std::vector<Record>& batch) {
            // The texts of a batch are made on several processors, a stretch each, and written in order.
            const std::size_t count = StretchCount(batch.size(), 2048, MaxParts);
            pieces.resize(count);
            const auto make = [&](std::size_t k) {
                std::string& out = pieces[k];
                out.clear();
                const std::size_t end = batch.size() * (k + 1) / count;
                for (std::size_t i = batch.size() * k / count; i < end; ++i) {
                    if (!(first && i == 0)) out += text.separator;
                    text.format(entryOf(next, days, batch[i]), out);
                }
            };
            StretchThreads(count, make).run();
            first = false;
            for (const std::string& p : pieces) text.write(p);
        },
        &text);
}

std::string FormatUpcomingLine(const UpcomingEntry& e) {
    std::string out;
    out.reserve(96);
    AppendUpcomingLine(out, e);
    return out;
}

void AppendUpcomingLine(std::string& out, const UpcomingEntry& e) {
    out.append(WeekdayName(e.weekday), 2);
    out += ' ';
    appendZeroPadded(out, e.date.day, 2);
    out += '.';
    appendZeroPadded(out, e.date.month, 2);
    out += '.';
    appendZeroPadded(out, e.date.year, 4);
    out += "  ";
    std::size_t column = out.size();
    AppendTimePhrase(out, e.daysLeft);
    padTo(out, column + 12);
    out += "  ";
    column = out.size();
    AppendNameLine(out, e.fields);
    padTo(out, column + 24);
    out += "  ";
    column = out.size();
    out.append(KindText(e.fields));
    if (e.age) {
        padTo(out, column + 21);
        out += "  wird ";
        appendZeroPadded(out, *e.age);
    }
}
