// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The anniversary evaluation, step by step as the check needs it.
#include "core/evaluation.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <limits>
#include <memory>

#include "core/entryfields.h"

namespace {

constexpr std::size_t kMaxText = 255;

void appendInt(std::string& out, std::int64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

void cutText(std::string& s) {
    if (s.size() > kMaxText) s.resize(kMaxText);
}

}  // namespace

std::string NoAnniversariesNotice() {
    // "Rücklaufzeiten": ü is 0x81 in code page 850.
    return "Innerhalb der eingestellten Vor und R\x81"
           "cklaufzeiten sind keine Termine vorhanden";
}

std::int64_t DayNumber(std::int64_t year, std::int64_t month, std::int64_t day) {
    if (year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
        std::string msg = "Ungültiges Datum: ";
        appendInt(msg, day);
        msg += '.';
        appendInt(msg, month);
        msg += '.';
        appendInt(msg, year);
        throw DateConversionError(msg);
    }
    std::int64_t m, y;
    if (month > 2) {
        m = month - 3;
        y = year;
    } else {
        m = month + 9;
        y = year - 1;
    }
    const std::int64_t c = y / 100;
    const std::int64_t r = y % 100;
    return (146097 * c) / 4 + (1461 * r) / 4 + (153 * m + 2) / 5 + day - 306;
}

CalendarDate DateOfDayNumber(std::int64_t n) {
    // Counted in eras of 400 years from 1 March of year 0, so that leap days end a year.
    const std::int64_t z = n + 305;  // 1 March of year 0 has the day number -305
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    return CalendarDate{static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

int DaysInMonth(std::int64_t year, int month) {
    const CalendarDate last = DateOfDayNumber(DayNumber(year, month, 31));
    return last.month == month ? 31 : 31 - last.day;
}

int WeekdayOf(std::int64_t n) {
    int w = static_cast<int>((n + 1) % 7);
    if (w < 0) w += 7;
    return w == 0 ? 7 : w;
}

const char* WeekdayName(int w) {
    static const char* const names[] = {"Sonntag",    "Montag",  "Dienstag", "Mittwoch",
                                        "Donnerstag", "Freitag", "Samstag"};
    return (w >= 1 && w <= 7) ? names[w - 1] : "";
}

void AppendNameLine(std::string& out, const EntryFields& f) { out.append(f.field[1]).append(" ").append(f.field[0]); }

std::string_view KindText(const EntryFields& f) {
    return f.field[2].empty() ? std::string_view("irgendeinen Jahrestag") : f.field[2];
}

void AppendTimePhrase(std::string& text, std::int64_t D) {
    if (D == 0)
        text += "heute";
    else if (D == 1)
        text += "morgen";
    else if (D == -1)
        text += "gestern";
    else if (D == -2)
        text += "vorgestern";
    else {
        text += D < 0 ? "vor " : "in ";
        appendInt(text, D < 0 ? -D : D);
        text += " Tagen";
    }
}

std::optional<std::int64_t> KnownAge(std::int64_t anniversaryYear, std::string_view yearText) {
    std::int32_t year = 0;
    if (!TryReadNumber(yearText, year)) return std::nullopt;
    return anniversaryYear - std::int64_t{year};
}

AnniversaryEvaluation::AnniversaryEvaluation(TodayClock today, Sink sink)
    : today_(std::move(today)), sink_(std::move(sink)) {}

AnniversaryEvaluation::AnniversaryEvaluation(TodayClock today, HitSink hits)
    : today_(std::move(today)), hitSink_(std::move(hits)) {}

void AnniversaryEvaluation::readClock() {
    const CalendarDate now = today_();
    if (haveToday_ && now.year == todayDate_.year && now.month == todayDate_.month && now.day == todayDate_.day) return;
    todayNumber_ = DayNumber(now.year, now.month, now.day);
    todayDate_ = now;
    haveToday_ = true;
    for (int i = 0; i < 14; ++i) {
        const std::int64_t year = std::int64_t{now.year} + (i == 0 ? -1 : i == 13 ? 1 : 0);
        const std::int64_t month = i == 0 ? 12 : i == 13 ? 1 : i;
        monthStart_[i] = year > 9999 ? NoMonthStart : DayNumber(year, month, 1);
    }
}

inline std::int64_t AnniversaryEvaluation::anniversaryNumber(std::int64_t ya, std::int64_t m, std::int64_t d) const {
    // Day numbers grow by one per day of the month, so the first of the month is enough.
    const std::int64_t y = todayDate_.year;
    const int i = ya == y ? static_cast<int>(m) : ya == y + 1 && m == 1 ? 13 : ya == y - 1 && m == 12 ? 0 : -1;
    if (i >= 0 && monthStart_[i] != NoMonthStart) return monthStart_[i] + d - 1;
    return DayNumber(ya, m, d);
}

void AnniversaryEvaluation::addLine(std::string_view line) {
    readClock();
    addFieldsAfterClock(SplitEntryLine(line));
}

inline bool AnniversaryEvaluation::inWindow(std::int64_t d, std::int64_t m, std::int64_t ahead, std::int64_t back,
                                            Window& w) const {
    const CalendarDate now = todayDate_;
    std::int64_t ya = now.year;
    if (now.month == 12 && m == 1)
        ya = ya + 1;
    else if (now.month == 1 && m == 12)
        ya = ya - 1;

    if (d < 1 || d > 31) {
        d = 1;
        ya = 1000;
    }
    if (m < 1 || m > 12) {
        m = 1;
        ya = 1000;
    }

    w.A = anniversaryNumber(ya, m, d);
    w.D = w.A - todayNumber_;
    w.ya = ya;
    w.past = (-w.D >= 1 && -w.D <= back);
    const bool coming = (w.D >= 0 && w.D <= ahead);
    return w.past || coming;
}

void AnniversaryEvaluation::addCountedLine(std::string_view line, int separators) {
    readClock();
    // The common line is split only when it is due: its number fields come from its end.
    EntryTail t;
    if (SplitCommonLineTail(line, separators, t)) {
        Window w;
        if (inWindow(detail::ReadNumberFast(t.day), detail::ReadNumberFast(t.month),
                     detail::ReadNumberFast(t.daysAhead), detail::ReadNumberFast(t.daysBack), w))
            report(SplitEntryLine(line), w);
        return;
    }
    addFieldsAfterClock(SplitEntryLine(line));
}

void AnniversaryEvaluation::addFieldsAfterClock(const EntryFields& f) {
    Window w;
    if (inWindow(detail::ReadNumberFast(f.field[3]), detail::ReadNumberFast(f.field[4]),
                 detail::ReadNumberFast(f.field[6]), detail::ReadNumberFast(f.field[7]), w))
        report(f, w);
}

void AnniversaryEvaluation::report(const EntryFields& f, const Window& w) {
    const std::string_view kind = KindText(f);
    const std::int64_t A = w.A, D = w.D, ya = w.ya;
    const bool past = w.past;
    anyHit_ = true;

    // With a hit sink the name line is kept aside while the detail line is made.
    std::string& name = hitSink_ ? nameLine_ : scratch_.LineText;
    name.clear();
    AppendNameLine(name, f);
    cutText(name);
    if (!hitSink_) {
        scratch_.PictureIndex = 0;
        sink_(scratch_);
    }

    std::string& text = scratch_.LineText;
    text.clear();
    text += past ? "hatte " : "hat ";
    AppendTimePhrase(text, D);
    text += " (";
    text += WeekdayName(WeekdayOf(A));
    text += ") ";
    text.append(kind);
    text += " ! (";
    text.append(f.field[3]).append(".").append(f.field[4]).append(".").append(f.field[5]);
    text += ')';
    // A birthday without a year has no age: "(15.03.)  2026 Jahr(e)" would count from year 0.
    if (const std::optional<std::int64_t> age = KnownAge(ya, f.field[5])) {
        text += "  ";
        appendInt(text, *age);
        text += " Jahr(e)";
    }
    cutText(text);
    if (hitSink_) {
        hitSink_(CheckHit{f, nameLine_, text, A, D, ya, past});
        return;
    }
    scratch_.PictureIndex = 1;
    sink_(scratch_);
}

void AnniversaryEvaluation::finish() {
    if (anyHit_ || hitSink_) return;
    scratch_.PictureIndex = 1;
    scratch_.LineText = NoAnniversariesNotice();
    sink_(scratch_);
}

EvaluationResult EvaluateAnniversaries(const std::vector<std::string>& lines, const TodayClock& today) {
    EvaluationResult result;
    AnniversaryEvaluation eval(today, [&](const ResultLine& r) { result.Lines.push_back(r); });
    for (const auto& l : lines) eval.addLine(l);
    eval.finish();
    result.AnyHit = eval.anyHit();
    return result;
}

TodayClock FixedToday(CalendarDate date) {
    return [date] { return date; };
}

TodayClock SystemToday() {
    // The local date changes only at local midnight (or when the zone changes): keep the
    // last answer and the instant it stops being true, so a long check asks the zone
    // database once a day instead of once a line.
    struct State {
        CalendarDate date;
        std::time_t readAt = 0;
        std::time_t validUntil = 0;
    };
    auto state = std::make_shared<State>();
    return [state] {
        const std::time_t now = std::time(nullptr);
        if (now < state->readAt || now >= state->validUntil) {
            std::tm local{};
            localtime_r(&now, &local);
            state->date = CalendarDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
            state->readAt = now;
            // Re-read at midnight, and at least once a minute for a clock or zone that moves.
            std::tm next = local;
            next.tm_mday += 1;
            next.tm_hour = next.tm_min = next.tm_sec = 0;
            next.tm_isdst = -1;
            const std::time_t midnight = std::mktime(&next);
            state->validUntil = midnight > now ? std::min(midnight, now + 60) : now + 60;
        }
        return state->date;
    };
}
