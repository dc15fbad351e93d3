// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The plan of an import: names and labels made fit for the file (or refused), then each
// record's dates held against the entries of the same person and kind.
#include "core/importplan.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "core/cp850.h"
#include "core/entryfields.h"
#include "core/entrylines.h"
#include "core/fieldrules.h"
#include "core/textbits.h"
#include "core/translit.h"
#include "core/utf8text.h"

namespace {

constexpr std::size_t kNamedAtMost = 8;

std::string DateText(const EntryDate& d) {
    std::string text = TwoDigits(d.day) + "." + TwoDigits(d.month) + ".";
    if (d.year > 0) {
        char year[16];
        std::snprintf(year, sizeof year, "%04d", d.year);
        text += year;
    }
    return text;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// The texts of one item made fit for code page 850: with transliterate, each character code
// page 850 lacks in its nearest spelling. Empty when they fit (texts then changed in place
// where a spelling was used), else the German reason. fieldName names the text in it.
struct Respelt {
    std::string reason;
    bool changed = false;
};

Respelt FitForCodePage(std::vector<std::string*> texts, bool transliterate, const char* fieldName) {
    Respelt r;
    for (const std::string* t : texts) {
        if (t->find(';') != std::string::npos) {
            r.reason = std::string(fieldName) + " enthält \";\", das Trennzeichen der Datei";
            return r;
        }
    }
    std::vector<std::string> missing, unspellable;
    bool more = false;
    std::size_t accented = 0;  // of missing, letters with an accent of its own
    std::vector<std::string> spelt;
    // A name of many such characters asks iconv once for each character, not for each place.
    std::map<char32_t, std::optional<std::string>> spellings;
    for (const std::string* t : texts) {
        std::string out;
        std::size_t letter = std::string::npos;  // where the letter before an accent begins
        for (std::size_t i = 0; i < t->size();) {
            char32_t c = 0;
            const std::size_t n = utf8::decode(*t, i, c);
            if (n == 0) {
                r.reason = std::string(fieldName) + " ist kein gültiges UTF-8";
                return r;
            }
            if (IsControl(c)) {
                r.reason = std::string(fieldName) + " enthält einen Zeilenumbruch oder ein Steuerzeichen";
                return r;
            }
            if (!utf8::combining(c)) letter = i;
            if (cp850::canEncode(c)) {
                out.append(*t, i, n);
                i += n;
                continue;
            }
            i += n;
            auto known = spellings.find(c);
            if (known == spellings.end()) known = spellings.emplace(c, Cp850Spelling(c)).first;
            const std::optional<std::string>& spelling = known->second;
            const std::string name = utf8::namedIn(*t, letter, i, c);
            if (spelling)
                out += cp850::toUtf8(*spelling);
            else if (unspellable.empty())
                unspellable.push_back(name);
            if (std::find(missing.begin(), missing.end(), name) != missing.end()) continue;
            if (missing.size() == kNamedAtMost) {
                more = true;
            } else {
                missing.push_back(name);
                accented += utf8::combining(c) && letter != std::string::npos;
            }
        }
        spelt.push_back(std::move(out));
    }
    if (missing.empty()) return r;
    if (transliterate && unspellable.empty()) {
        for (std::size_t k = 0; k < texts.size(); ++k) *texts[k] = spelt[k];
        r.changed = true;
        return r;
    }
    std::string list = "\"";
    for (std::size_t k = 0; k < missing.size(); ++k) list += (k ? "\", \"" : "") + missing[k];
    r.reason =
        list + "\"" + (more ? " und weitere" : "") + " gibt es in Codepage 850 nicht" + utf8::accentNote(accented);
    if (!unspellable.empty())
        r.reason += transliterate ? ", und --translit kennt keine nähere Schreibweise dafür" : "";
    else
        r.reason += "; mit --translit: \"" +
                    utf8::shown(Trimmed(spelt.size() > 1 ? spelt[1] + " " + spelt[0] : spelt[0], " ")) + "\"";
    return r;
}

std::string WhoOf(const ImportItem& item) {
    if (!item.who.empty()) return item.who;
    const std::string who = Trimmed(item.text.firstName + " " + item.text.surname, " ");
    std::string out = who.empty() ? "(ohne Namen)" : utf8::shown(who);
    if (item.sourceLine > 0) out += " in Zeile " + std::to_string(item.sourceLine);
    return out;
}

// A date as the plan compares them: day and month as numbers, and the year (0: none given;
// NoYear: a stored year that is no number, which only a date without a year matches).
constexpr std::int32_t NoYear = INT32_MIN;
struct DateKey {
    std::int32_t day = 0, month = 0, year = 0;
    bool operator==(const DateKey& o) const { return day == o.day && month == o.month && year == o.year; }
    bool operator<(const DateKey& o) const { return std::tie(day, month, year) < std::tie(o.day, o.month, o.year); }
};

// An entry's date, as SameDate holds it against a date of the source.
DateKey StoredDateKey(const EntryFields& e) {
    DateKey k{ReadNumber(e.field[3]), ReadNumber(e.field[4]), NoYear};
    std::int32_t year = 0;
    if (TryReadNumber(e.field[5], year)) k.year = year;
    return k;
}

// The date of a planned line (which BuildEntry wrote: the year empty when none was given).
DateKey PlannedDateKey(const EntryFields& e) {
    return {ReadNumber(e.field[3]), ReadNumber(e.field[4]), e.field[5].empty() ? 0 : ReadNumber(e.field[5])};
}

// A stored date that a date of the source is: the same day and month, and the same year
// unless the source gives none.
bool Matches(const DateKey& stored, const DateKey& source) {
    return stored.day == source.day && stored.month == source.month && (source.year == 0 || stored.year == source.year);
}

std::string DateText(const DateKey& d) { return DateText(EntryDate{d.day, d.month, d.year}); }

// The date of an entry as the list stores it: "14.03.1960", "5.3." (as typed).
std::string StoredDate(const EntryFields& e) {
    return utf8::shown(cp850::toPrintableUtf8(e.field[3]) + "." + cp850::toPrintableUtf8(e.field[4]) + "." +
                       cp850::toPrintableUtf8(e.field[5]));
}

// Surname, first name and kind, viewed in the lines of the file or in a planned line.
using PersonKind = std::tuple<std::string_view, std::string_view, std::string_view>;

// A field without the blanks around it: a source's " Muster " and a stored "Muster " are one
// person (the stored field stays as it is).
std::string_view Unpadded(std::string_view s) { return TrimmedView(s, " \t"); }

PersonKind PersonKindOf(const EntryFields& f) {
    return {Unpadded(f.field[0]), Unpadded(f.field[1]), Unpadded(f.field[2])};
}

std::uint64_t HashOf(const PersonKind& k) {
    const std::hash<std::string_view> h;
    std::uint64_t x = h(std::get<0>(k));
    x = x * 0x9E3779B97F4A7C15u ^ h(std::get<1>(k));
    x = x * 0x9E3779B97F4A7C15u ^ h(std::get<2>(k));
    return x;
}

// The dates of a few entries, or of many, sorted: which of them a date of the source is.
class DateIndex {
public:
    explicit DateIndex(const std::vector<DateKey>& dates) : dates_(dates) {
        if (dates.size() <= 8) return;
        sorted_.reserve(dates.size());
        for (std::size_t i = 0; i < dates.size(); ++i) sorted_.emplace_back(dates[i], i);
        std::sort(sorted_.begin(), sorted_.end());
    }
    template <typename F>
    void forEachMatch(const DateKey& d, F f) const {
        if (sorted_.empty() && dates_.size() <= 8) {
            for (std::size_t i = 0; i < dates_.size(); ++i)
                if (Matches(dates_[i], d)) f(i);
            return;
        }
        const DateKey from{d.day, d.month, d.year == 0 ? INT32_MIN : d.year};
        auto it = std::lower_bound(sorted_.begin(), sorted_.end(), std::make_pair(from, std::size_t{0}));
        for (; it != sorted_.end() && it->first.day == d.day && it->first.month == d.month; ++it) {
            if (d.year != 0 && it->first.year != d.year) break;
            f(it->second);
        }
    }

private:
    const std::vector<DateKey>& dates_;
    std::vector<std::pair<DateKey, std::size_t>> sorted_;
};

}  // namespace

// 16 bytes an item beside its line.
struct ImportPlanner::Stored {
    std::uint32_t record = 0;        // counts the records: items of one record share it
    std::uint32_t sourceLine = 0;    // as the item's (a table of 256 MiB has fewer lines)
    std::uint32_t who = UINT32_MAX;  // in whos_, or none: the names of the line
    enum Outcome : std::uint8_t { Open, Duplicate, Added, Changed, Different } outcome = Open;
};

ImportPlanner::ImportPlanner(const std::vector<std::string>& lines, const ImportPlanOptions& options)
    : lines_(lines), options_(options) {
    // A hash of surname, first name and kind for each line, sorted: a list of 10^6 entries
    // costs this index, not a second list.
    byPerson_.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        byPerson_.emplace_back(HashOf(PersonKindOf(SplitEntryLine(lines[i]))), i);
    std::sort(byPerson_.begin(), byPerson_.end());
}

ImportPlanner::~ImportPlanner() = default;

void ImportPlanner::Reserve(std::size_t items) {
    built_.reserve(items);
    stored_.reserve(items);
}

void ImportPlanner::Add(const ImportItem& item) {
    const std::string who = WhoOf(item);
    const auto refuse = [&](const std::string& kind, const std::string& reason) {
        plan_.refused.push_back({kind.empty() ? who : who + " (" + utf8::shown(kind) + ")", reason});
    };
    if (!item.problem.empty()) return refuse(item.text.kind, item.problem);
    EntryText text = item.text;
    const Respelt names = FitForCodePage({&text.surname, &text.firstName}, options_.transliterate, "der Name");
    if (!names.reason.empty()) return refuse(item.text.kind, names.reason);
    std::string label = text.kind;
    Respelt kind;
    if (item.kindIsLabel) kind = FitForCodePage({&label}, options_.transliterate, "die Art");
    std::string why;
    std::optional<AnniversaryEntry> e;
    if (kind.reason.empty()) {
        text.kind = label;
        e = BuildEntry(text, why);
    }
    const std::size_t index = stored_.size();
    if (!e && item.kindIsLabel) {
        // A label the kind field cannot hold: the entry all the same, as a Jahrestag.
        const std::string labelWhy = kind.reason.empty() ? "zu lang für das Feld Art" : kind.reason;
        text.kind = "Jahrestag";
        e = BuildEntry(text, why);
        if (e) {
            plan_.relabelled.push_back({who, utf8::shown(item.text.kind), labelWhy, {}});
            relabelledBy_.push_back(index);
            kind.changed = false;
        }
    }
    if (!e) return refuse(item.text.kind, why);
    Stored s;
    if (!stored_.empty() && item.record != lastRecord_) ++records_;
    lastRecord_ = item.record;
    s.record = records_;
    s.sourceLine = static_cast<std::uint32_t>(std::min<std::size_t>(item.sourceLine, UINT32_MAX));
    if (!item.who.empty() || names.changed) {
        // The names of the line are no longer those the source gave.
        s.who = static_cast<std::uint32_t>(whos_.size());
        whos_.push_back(who);
    }
    if (names.changed) {
        ImportItem respelt;
        respelt.text = text;
        plan_.respelled.push_back({who, WhoOf(respelt), {}});
        respelledBy_.push_back(index);
    }
    if (kind.changed) {
        plan_.respelled.push_back({utf8::shown(item.text.kind), utf8::shown(text.kind), {}});
        respelledBy_.push_back(index);
    }
    built_.push_back(FormatEntryLine(*e));
    stored_.push_back(s);
}

std::string ImportPlanner::whoOf(std::size_t i) const {
    const Stored& s = stored_[i];
    if (s.who != UINT32_MAX) return whos_[s.who];
    ImportItem item;
    const EntryFields f = SplitEntryLine(built_[i]);
    item.text.surname = cp850::toUtf8(f.field[0]);
    item.text.firstName = cp850::toUtf8(f.field[1]);
    item.sourceLine = s.sourceLine;
    return WhoOf(item);
}

// The items of one surname, first name and kind (in the source's order) against the entries
// of the list that have them (in file order), record by record.
void ImportPlanner::planPerson(const std::vector<std::size_t>& items, const std::vector<std::size_t>& entries) {
    if (entries.empty() && items.size() == 1) {
        stored_[items[0]].outcome = Stored::Added;
        return;
    }
    std::vector<DateKey> itemDates(items.size()), entryDates(entries.size());
    for (std::size_t k = 0; k < items.size(); ++k) itemDates[k] = PlannedDateKey(SplitEntryLine(built_[items[k]]));
    for (std::size_t k = 0; k < entries.size(); ++k) entryDates[k] = StoredDateKey(SplitEntryLine(lines_[entries[k]]));
    const DateIndex listed(entryDates);

    // The entries that some record gives the same date: no other record may change those
    // (two cards of one person that disagree would flip the entry from one import to the next).
    std::vector<bool> matchedBySource(entries.size(), false), changed(entries.size(), false);
    for (const DateKey& d : itemDates) listed.forEachMatch(d, [&](std::size_t e) { matchedBySource[e] = true; });

    // The dates this import adds for the person and kind: a later date is a duplicate of them
    // by the rule that holds for the file's entries, so that a second import finds exactly
    // what the first one added.
    std::set<std::pair<std::int32_t, std::int32_t>> addedDays;
    std::set<DateKey> addedDates;
    const auto addedAlready = [&](const DateKey& d) {
        return d.year == 0 ? addedDays.count({d.day, d.month}) > 0 : addedDates.count(d) > 0;
    };
    const auto add = [&](std::size_t k) {
        Stored& s = stored_[items[k]];
        if (addedAlready(itemDates[k])) {
            s.outcome = Stored::Duplicate;
            return;
        }
        s.outcome = Stored::Added;
        addedDays.insert({itemDates[k].day, itemDates[k].month});
        if (itemDates[k].year != 0) addedDates.insert(itemDates[k]);
    };

    std::vector<bool> matched(entries.size(), false);
    std::vector<std::size_t> touched, rest, unmatched;
    for (std::size_t begin = 0; begin < items.size();) {
        std::size_t end = begin + 1;
        while (end < items.size() && stored_[items[end]].record == stored_[items[begin]].record) ++end;
        rest.clear();
        for (std::size_t k = begin; k < end; ++k) {
            const DateKey& d = itemDates[k];
            bool duplicate = addedAlready(d);
            listed.forEachMatch(d, [&](std::size_t e) {
                if (!matched[e]) touched.push_back(e);
                matched[e] = true;
                duplicate = true;
            });
            for (const std::size_t r : rest) duplicate = duplicate || itemDates[r] == d;
            if (duplicate)
                stored_[items[k]].outcome = Stored::Duplicate;
            else
                rest.push_back(k);
        }
        unmatched.clear();
        if (!rest.empty())
            for (std::size_t e = 0; e < entries.size(); ++e)
                if (!matched[e]) unmatched.push_back(e);
        for (const std::size_t e : touched) matched[e] = false;
        touched.clear();
        if (unmatched.empty()) {
            // What a record adds stands in the order of its dates.
            for (const std::size_t k : rest) add(k);
            begin = end;
            continue;
        }
        for (const std::size_t k : rest) {
            Stored& s = stored_[items[k]];
            s.outcome = Stored::Different;
            const AnniversaryEntry mine = ParseEntryLine(built_[items[k]]);
            ImportDifference d;
            d.who = whoOf(items[k]) + ", " + utf8::shown(cp850::toPrintableUtf8(mine.Kind));
            d.sourceDate = DateText(itemDates[k]);
            d.sourceWord = options_.sourceWord;
            for (const std::size_t e : unmatched) d.listDates.push_back(StoredDate(SplitEntryLine(lines_[entries[e]])));
            if (unmatched.size() > 1)
                d.whyNot = "die Liste hat mehrere solche Einträge";
            else if (rest.size() > 1)
                d.whyNot = "die Quelle hat mehrere solche Daten";
            else if (changed[unmatched[0]])
                d.whyNot = "der Eintrag wurde bei diesem Import schon geändert";
            else if (matchedBySource[unmatched[0]])
                d.whyNot = "die Quelle hat auch das Datum der Liste";
            const std::size_t order = items[begin];
            if (options_.update && d.whyNot.empty()) {
                const std::string& stored = lines_[entries[unmatched[0]]];
                AnniversaryEntry updated = ParseEntryLine(stored);
                updated.Day = mine.Day;
                updated.Month = mine.Month;
                if (!mine.Year.empty()) updated.Year = mine.Year;
                const std::string line = FormatEntryLine(updated);
                if (line.size() <= MaxLineLength && ParseEntryLine(line) == updated) {
                    replaced_.push_back({{order, items[k]}, {stored, line}});
                    changed[unmatched[0]] = true;
                    d.changed = true;
                    s.outcome = Stored::Changed;
                } else {
                    d.whyNot = "die Zeile der Liste ließe sich nicht unverändert zurücklesen";
                }
            }
            differences_.push_back({{order, items[k]}, std::move(d)});
        }
        begin = end;
    }
}

ImportPlan ImportPlanner::Finish(std::vector<ImportSkipped> skipped) {
    // The items by a hash of surname, first name and kind: each person and kind is planned on
    // its own, against the entries of the list that have them, so that many rows of one
    // person cost what they cost once each.
    std::vector<std::pair<std::uint64_t, std::size_t>> byPerson;
    byPerson.reserve(stored_.size());
    for (std::size_t i = 0; i < stored_.size(); ++i)
        byPerson.emplace_back(HashOf(PersonKindOf(SplitEntryLine(built_[i]))), i);
    std::sort(byPerson.begin(), byPerson.end());
    std::vector<std::size_t> items, entries, others;
    for (std::size_t begin = 0; begin < byPerson.size();) {
        std::size_t end = begin + 1;
        while (end < byPerson.size() && byPerson[end].first == byPerson[begin].first) ++end;
        const auto listed =
            std::equal_range(byPerson_.begin(), byPerson_.end(), std::make_pair(byPerson[begin].first, std::size_t{0}),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        // Items of one hash and another person: planned one person after the other.
        std::vector<std::size_t> open;
        for (std::size_t k = begin; k < end; ++k) open.push_back(byPerson[k].second);
        while (!open.empty()) {
            const EntryFields first = SplitEntryLine(built_[open[0]]);
            const PersonKind key = PersonKindOf(first);
            items.clear();
            others.clear();
            for (const std::size_t i : open) {
                if (i == open[0] || PersonKindOf(SplitEntryLine(built_[i])) == key)
                    items.push_back(i);
                else
                    others.push_back(i);
            }
            entries.clear();
            for (auto it = listed.first; it != listed.second; ++it)
                if (PersonKindOf(SplitEntryLine(lines_[it->second])) == key) entries.push_back(it->second);
            planPerson(items, entries);
            open.swap(others);
        }
        begin = end;
    }

    // Everything in the source's order again: a record's differences by the first date of
    // their person and kind in it, then by their own.
    std::sort(differences_.begin(), differences_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::sort(replaced_.begin(), replaced_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& d : differences_) plan_.differences.push_back(std::move(d.second));
    for (auto& r : replaced_) plan_.replaced.push_back(std::move(r.second));
    for (const Stored& s : stored_) plan_.duplicates += s.outcome == Stored::Duplicate;
    const auto unsaved = [this](std::size_t i) -> std::string {
        switch (stored_[i].outcome) {
            case Stored::Duplicate:
                return "schon vorhanden";
            case Stored::Different:
                return "mit anderem Datum in der Liste";
            default:
                return {};
        }
    };
    for (std::size_t k = 0; k < plan_.respelled.size(); ++k) plan_.respelled[k].unsaved = unsaved(respelledBy_[k]);
    for (std::size_t k = 0; k < plan_.relabelled.size(); ++k) plan_.relabelled[k].unsaved = unsaved(relabelledBy_[k]);
    // The added lines are the planned ones less the others: their bytes are not copied.
    std::vector<bool> keep(stored_.size());
    for (std::size_t i = 0; i < stored_.size(); ++i) keep[i] = stored_[i].outcome == Stored::Added;
    built_.keepOnly(keep);
    plan_.added = std::move(built_);
    plan_.skipped = std::move(skipped);
    return std::move(plan_);
}

std::size_t ImportPlan::skippedCount() const {
    std::size_t n = 0;
    for (const ImportSkipped& s : skipped) n += s.names.size();
    return n;
}

std::vector<std::string> ImportPlan::applyTo(std::vector<std::string> lines) const {
    for (const auto& [from, to] : replaced) {
        const auto it = std::find(lines.begin(), lines.end(), from);
        if (it != lines.end()) *it = to;
    }
    lines.insert(lines.end(), added.begin(), added.end());
    return lines;
}

ImportPlan PlanImport(const ImportInput& input, const std::vector<std::string>& lines,
                      const ImportPlanOptions& options) {
    ImportPlanner planner(lines, options);
    planner.Reserve(input.items.size());
    for (const ImportItem& item : input.items) planner.Add(item);
    return planner.Finish(input.skipped);
}

std::string RefusalMessage(const ImportRefusal& refusal) { return "abgelehnt: " + refusal.who + ": " + refusal.reason; }
