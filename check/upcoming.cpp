// What is coming within the next days, in date order, read in as few passes over the file
// as the memory bound allows.
#include "check/upcoming.h"

#include <charconv>
#include <stdexcept>
#include <vector>

#include "database/fieldrules.h"

namespace {

void appendInt(std::string& out, std::int64_t v, int width = 0) {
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

UpcomingCounts ListUpcoming(const EntryFile& file, CalendarDate today, int days, const UpcomingSink& sink,
                            std::size_t memoryBound) {
    if (days < 0 || days > MaxUpcomingDays) throw std::invalid_argument("ListUpcoming: days out of range");
    const NextAnniversary next(today);
    const auto slots = static_cast<std::size_t>(days) + 1;
    UpcomingCounts counts;

    const auto emit = [&](std::string_view line) {
        const Judged j = judge(next, days, line, -1);
        UpcomingEntry e;
        e.line = line;
        e.fields = SplitEntryLine(line);
        e.daysLeft = j.daysLeft;
        e.year = j.year;
        e.dayNumber = next.todayNumber() + j.daysLeft;
        e.date = DateOfDayNumber(e.dayNumber);
        e.weekday = WeekdayOf(e.dayNumber);
        e.age = KnownAge(j.year, e.fields.field[5]);
        sink(e);
        ++counts.listed;
    };
    // The lines of each day, each a length byte (lines hold at most 255) and the line.
    std::vector<std::string> held(slots);
    const auto hold = [&](int day, std::string_view line) {
        held[day] += static_cast<char>(static_cast<unsigned char>(line.size()));
        held[day].append(line);
    };
    const auto emitHeld = [&](std::size_t from, std::size_t to) {
        for (std::size_t day = from; day <= to; ++day) {
            std::string_view rest = held[day];
            while (!rest.empty()) {
                const std::size_t n = static_cast<unsigned char>(rest[0]);
                emit(rest.substr(1, n));
                rest.remove_prefix(1 + n);
            }
            std::string().swap(held[day]);
        }
    };
    const auto pass = [&](const auto& onLine) {
        EntryLineSplitter splitter(
            [&](std::string_view line, int separators) { onLine(line, judge(next, days, line, separators).daysLeft); });
        file.read(0, file.size(), splitter);
        ++counts.passes;
    };

    // First pass: count every day's lines and bytes, and hold them while they fit.
    std::vector<std::uint64_t> dayLines(slots, 0), dayBytes(slots, 0);
    std::uint64_t heldBytes = 0;
    bool fits = true;
    pass([&](std::string_view line, int d) {
        if (d == Skipped) ++counts.skipped;
        if (d < 0) return;
        const std::uint64_t size = line.size() + 1;
        ++dayLines[d];
        dayBytes[d] += size;
        if (!fits) return;
        if (heldBytes + size > memoryBound) {
            fits = false;
            for (auto& h : held) std::string().swap(h);
            return;
        }
        heldBytes += size;
        hold(d, line);
    });
    if (fits) {
        emitHeld(0, slots - 1);
        return counts;
    }

    // Then stretches of days that fit, one pass each; a day too large on its own goes out
    // as it is read, in file order.
    for (std::size_t from = 0; from < slots;) {
        std::size_t to = from;
        std::uint64_t bytes = dayBytes[from];
        while (to + 1 < slots && bytes + dayBytes[to + 1] <= memoryBound) bytes += dayBytes[++to];
        const bool streamed = from == to && bytes > memoryBound;
        if (bytes == 0) {
            from = to + 1;
            continue;
        }
        std::vector<std::uint64_t> seen(to - from + 1, 0);
        pass([&](std::string_view line, int d) {
            if (d < static_cast<int>(from) || d > static_cast<int>(to)) return;
            ++seen[d - from];
            if (streamed)
                emit(line);
            else
                hold(d, line);
        });
        for (std::size_t day = from; day <= to; ++day)
            if (seen[day - from] != dayLines[day]) throwChanged(file);
        if (!streamed) emitHeld(from, to);
        from = to + 1;
    }
    return counts;
}

std::string FormatUpcomingLine(const UpcomingEntry& e) {
    std::string out;
    out.reserve(96);
    out.append(WeekdayName(e.weekday), 2);
    out += ' ';
    appendInt(out, e.date.day, 2);
    out += '.';
    appendInt(out, e.date.month, 2);
    out += '.';
    appendInt(out, e.date.year, 4);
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
        appendInt(out, *e.age);
    }
    return out;
}
