// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The plan of an import: names and labels made fit for the file (or refused), then each
// record's dates held against the entries of the same person and kind.
#include "core/importplan.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "core/cp850.h"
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
    return who.empty() ? "(ohne Namen)" : utf8::shown(who);
}

// An item made into an entry, or refused.
// An item made into a line of the file (kept as the line alone: an import of 10^6 cards
// holds all of them at once), or refused.
struct Built {
    std::string line;
    bool ok = false;
};

bool SameDate(const EntryFields& e, const EntryDate& d) {
    if (ReadNumber(e.field[3]) != d.day || ReadNumber(e.field[4]) != d.month) return false;
    if (d.year == 0) return true;
    std::int32_t year = 0;
    return TryReadNumber(e.field[5], year) && year == d.year;
}

// The date of an entry as the list stores it: "14.03.1960", "5.3." (as typed).
std::string StoredDate(const EntryFields& e) {
    return utf8::shown(cp850::toPrintableUtf8(e.field[3]) + "." + cp850::toPrintableUtf8(e.field[4]) + "." +
                       cp850::toPrintableUtf8(e.field[5]));
}

// Surname, first name and kind, viewed in the lines of the file or in an entry being planned.
using PersonKind = std::tuple<std::string_view, std::string_view, std::string_view>;

// A field without the blanks around it: a source's " Muster " and a stored "Muster " are one
// person (the stored field stays as it is).
std::string_view Unpadded(std::string_view s) { return TrimmedView(s, " \t"); }

PersonKind PersonKindOf(std::string_view line) {
    const EntryFields f = SplitEntryLine(line);
    return {Unpadded(f.field[0]), Unpadded(f.field[1]), Unpadded(f.field[2])};
}

class Planner {
public:
    Planner(const std::vector<std::string>& lines, const ImportPlanOptions& options)
        : lines_(lines), options_(options), matched_(lines.size(), false) {
        // Views into the lines, sorted, not copies of their fields: a list of 10^6 entries
        // costs this index, not a second list.
        byPerson_.reserve(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) byPerson_.emplace_back(PersonKindOf(lines[i]), i);
        std::sort(byPerson_.begin(), byPerson_.end());
    }

    using BuiltItems = std::vector<std::pair<const ImportItem*, Built>>;

    // Which entries of the file some record of the source gives the same date: no other
    // record may change those (two cards of one person that disagree would flip the entry
    // from one import to the next).
    void noteMatches(const BuiltItems& all) {
        for (const auto& [item, b] : all)
            for (const std::size_t e : listed(PersonKindOf(b.line)))
                if (SameDate(SplitEntryLine(lines_[e]), item->text.date)) matched_[e] = true;
    }

    // The dates of one record, grouped by person and kind, in the order the first of each
    // group came.
    // built[begin, end) are the record's.
    void record(const BuiltItems& built, std::size_t begin, std::size_t end) {
        std::vector<bool> done(end - begin, false);
        for (std::size_t i = begin; i < end; ++i) {
            if (done[i - begin]) continue;
            const PersonKind key = PersonKindOf(built[i].second.line);
            std::vector<std::size_t> group;
            for (std::size_t k = i; k < end; ++k)
                if (!done[k - begin] && PersonKindOf(built[k].second.line) == key) {
                    group.push_back(k);
                    done[k - begin] = true;
                }
            planGroup(key, group, built);
        }
        // What a record adds stands in the order of its dates.
        std::sort(toAdd_.begin(), toAdd_.end());
        for (const std::size_t k : toAdd_) add(built[k].second, built[k].first->text.date);
        toAdd_.clear();
    }

    ImportPlan plan;

    // An item made into an entry of the file, or refused (recorded in plan).
    Built build(const ImportItem& item) {
        Built b;
        const std::string who = WhoOf(item);
        const auto refuse = [&](const std::string& kind, const std::string& reason) {
            plan.refused.push_back({kind.empty() ? who : who + " (" + utf8::shown(kind) + ")", reason});
            return b;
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
        if (!e && item.kindIsLabel) {
            // A label the kind field cannot hold: the entry all the same, as a Jahrestag.
            const std::string labelWhy = kind.reason.empty() ? "zu lang für das Feld Art" : kind.reason;
            text.kind = "Jahrestag";
            e = BuildEntry(text, why);
            if (e) {
                plan.relabelled.push_back({who, utf8::shown(item.text.kind), labelWhy});
                kind.changed = false;
            }
        }
        if (!e) return refuse(item.text.kind, why);
        if (names.changed) plan.respelled.push_back({who, WhoOf(ImportItem{text, false, {}, {}, 0})});
        if (kind.changed) plan.respelled.push_back({utf8::shown(item.text.kind), utf8::shown(text.kind)});
        b.line = FormatEntryLine(*e);
        b.ok = true;
        return b;
    }

private:
    const std::vector<std::string>& lines_;
    const ImportPlanOptions& options_;
    std::vector<std::pair<PersonKind, std::size_t>> byPerson_;  // sorted
    // The lines this import adds, by surname, first name and kind ("S\nF\nK", which no
    // field can hold): a later date is a duplicate of them by the rule that holds for the
    // file's entries, so that a second import finds exactly what the first one added.
    std::map<std::string, std::vector<std::size_t>> added_;
    std::set<std::size_t> changed_;   // entries of the file whose date this import replaced
    std::vector<std::size_t> toAdd_;  // the dates of the record being planned that are added
    std::vector<bool> matched_;       // entries of the file that some record of the source gives the same date

    // The entries of the file with that surname, first name and kind, in file order.
    std::vector<std::size_t> listed(const PersonKind& key) const {
        const auto range = std::equal_range(byPerson_.begin(), byPerson_.end(), std::make_pair(key, std::size_t{0}),
                                            [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::size_t> out;
        for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
        return out;
    }

    static std::string AddedKey(const PersonKind& k) {
        return std::string(std::get<0>(k)) + '\n' + std::string(std::get<1>(k)) + '\n' + std::string(std::get<2>(k));
    }

    bool addedAlready(const PersonKind& key, const EntryDate& date) const {
        const auto it = added_.find(AddedKey(key));
        if (it == added_.end()) return false;
        for (const std::size_t i : it->second)
            if (SameDate(SplitEntryLine(plan.added[i]), date)) return true;
        return false;
    }

    void add(const Built& b, const EntryDate& date) {
        const PersonKind key = PersonKindOf(b.line);
        if (addedAlready(key, date)) {
            ++plan.duplicates;
            return;
        }
        added_[AddedKey(key)].push_back(plan.added.size());
        plan.added.push_back(b.line);
    }

    void planGroup(const PersonKind& key, const std::vector<std::size_t>& group, const BuiltItems& built) {
        const std::vector<std::size_t> entries = listed(key);
        std::set<std::size_t> matched;
        std::vector<std::size_t> rest;  // dates that are no duplicate
        for (const std::size_t k : group) {
            const EntryDate& date = built[k].first->text.date;
            bool duplicate = addedAlready(key, date);
            for (const std::size_t e : entries)
                if (SameDate(SplitEntryLine(lines_[e]), date)) {
                    matched.insert(e);
                    duplicate = true;
                }
            for (const std::size_t r : rest) {
                const EntryDate& other = built[r].first->text.date;
                duplicate =
                    duplicate || (other.day == date.day && other.month == date.month && other.year == date.year);
            }
            if (duplicate)
                ++plan.duplicates;
            else
                rest.push_back(k);
        }
        std::vector<std::size_t> unmatched;
        for (const std::size_t e : entries)
            if (!matched.count(e)) unmatched.push_back(e);
        if (unmatched.empty()) {
            toAdd_.insert(toAdd_.end(), rest.begin(), rest.end());
            return;
        }
        for (const std::size_t k : rest) {
            const ImportItem& item = *built[k].first;
            const AnniversaryEntry mine = ParseEntryLine(built[k].second.line);
            ImportDifference d;
            d.who = WhoOf(item) + ", " + utf8::shown(cp850::toPrintableUtf8(mine.Kind));
            d.sourceDate = DateText(item.text.date);
            d.sourceWord = options_.sourceWord;
            for (const std::size_t e : unmatched) d.listDates.push_back(StoredDate(SplitEntryLine(lines_[e])));
            if (unmatched.size() > 1)
                d.whyNot = "die Liste hat mehrere solche Einträge";
            else if (rest.size() > 1)
                d.whyNot = "die Quelle hat mehrere solche Daten";
            else if (changed_.count(unmatched[0]))
                d.whyNot = "der Eintrag wurde bei diesem Import schon geändert";
            else if (matched_[unmatched[0]])
                d.whyNot = "die Quelle hat auch das Datum der Liste";
            if (options_.update && d.whyNot.empty()) {
                AnniversaryEntry updated = ParseEntryLine(lines_[unmatched[0]]);
                updated.Day = mine.Day;
                updated.Month = mine.Month;
                if (!mine.Year.empty()) updated.Year = mine.Year;
                const std::string line = FormatEntryLine(updated);
                if (line.size() <= MaxLineLength && ParseEntryLine(line) == updated) {
                    plan.replaced.emplace_back(lines_[unmatched[0]], line);
                    changed_.insert(unmatched[0]);
                    d.changed = true;
                } else {
                    d.whyNot = "die Zeile der Liste ließe sich nicht unverändert zurücklesen";
                }
            }
            plan.differences.push_back(std::move(d));
        }
    }
};

}  // namespace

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
    Planner planner(lines, options);
    // Every item made into an entry (or refused) first, in the source's order.
    Planner::BuiltItems all;
    for (const ImportItem& item : input.items) {
        Built b = planner.build(item);
        if (b.ok) all.emplace_back(&item, std::move(b));
    }
    planner.noteMatches(all);
    for (std::size_t i = 0; i < all.size();) {
        std::size_t end = i + 1;
        while (end < all.size() && all[end].first->record == all[i].first->record) ++end;
        planner.record(all, i, end);
        i = end;
    }
    planner.plan.skipped = input.skipped;
    return std::move(planner.plan);
}

std::string RefusalMessage(const ImportRefusal& refusal) { return "abgelehnt: " + refusal.who + ": " + refusal.reason; }
