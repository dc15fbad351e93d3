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
#include "core/translit.h"
#include "core/utf8text.h"

namespace {

constexpr std::size_t kNamedAtMost = 8;

std::string DateText(const EntryDate& d) {
    char buffer[32];
    if (d.year > 0)
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", d.day, d.month, d.year);
    else
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.", d.day, d.month);
    return buffer;
}

std::string Trimmed(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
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
    std::vector<std::string> spelt;
    // A name of many such characters asks iconv once for each character, not for each place.
    std::map<char32_t, std::optional<std::string>> spellings;
    for (const std::string* t : texts) {
        std::string out;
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
            if (cp850::canEncode(c)) {
                out.append(*t, i, n);
                i += n;
                continue;
            }
            i += n;
            auto known = spellings.find(c);
            if (known == spellings.end()) known = spellings.emplace(c, Cp850Spelling(c)).first;
            const std::optional<std::string>& spelling = known->second;
            if (spelling)
                out += cp850::toUtf8(*spelling);
            else if (unspellable.empty())
                unspellable.push_back(utf8::named(c));
            const std::string name = utf8::named(c);
            if (std::find(missing.begin(), missing.end(), name) != missing.end()) continue;
            if (missing.size() == kNamedAtMost)
                more = true;
            else
                missing.push_back(name);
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
    r.reason = list + "\"" + (more ? " und weitere" : "") + " gibt es in Codepage 850 nicht";
    if (!unspellable.empty())
        r.reason += transliterate ? ", und --translit kennt keine nähere Schreibweise dafür" : "";
    else
        r.reason += "; mit --translit: \"" +
                    utf8::shown(Trimmed(spelt.size() > 1 ? spelt[1] + " " + spelt[0] : spelt[0])) + "\"";
    return r;
}

std::string WhoOf(const ImportItem& item) {
    if (!item.who.empty()) return item.who;
    const std::string who = Trimmed(item.text.firstName + " " + item.text.surname);
    return who.empty() ? "(ohne Namen)" : utf8::shown(who);
}

// An item made into an entry, or refused.
struct Built {
    AnniversaryEntry entry;
    std::string line;
    bool ok = false;
};

bool SameDate(const AnniversaryEntry& e, const EntryDate& d) {
    if (ReadNumber(e.Day) != d.day || ReadNumber(e.Month) != d.month) return false;
    if (d.year == 0) return true;
    std::int32_t year = 0;
    return TryReadNumber(e.Year, year) && year == d.year;
}

std::string StoredDate(const AnniversaryEntry& e) {
    return utf8::shown(cp850::toPrintableUtf8(e.Day) + "." + cp850::toPrintableUtf8(e.Month) + "." +
                       cp850::toPrintableUtf8(e.Year));
}

using PersonKind = std::tuple<std::string, std::string, std::string>;

class Planner {
public:
    Planner(const std::vector<std::string>& lines, const ImportPlanOptions& options)
        : lines_(lines), options_(options), entries_(lines.size()) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            entries_[i] = ParseEntryLine(lines[i]);
            byPerson_[PersonKind{entries_[i].Surname, entries_[i].FirstName, entries_[i].Kind}].push_back(i);
        }
    }

    using BuiltItems = std::vector<std::pair<const ImportItem*, Built>>;

    // Which entries of the file some record of the source gives the same date: no other
    // record may change those (two cards of one person that disagree would flip the entry
    // from one import to the next).
    void noteMatches(const BuiltItems& all) {
        for (const auto& [item, b] : all) {
            const auto it = byPerson_.find(PersonKind{b.entry.Surname, b.entry.FirstName, b.entry.Kind});
            if (it == byPerson_.end()) continue;
            for (const std::size_t e : it->second)
                if (SameDate(entries_[e], item->text.date)) matchedBy_[e].insert(item->record);
        }
    }

    // The dates of one record, grouped by person and kind, in the order the first of each
    // group came.
    void record(const BuiltItems& built) {
        std::vector<bool> done(built.size(), false);
        for (std::size_t i = 0; i < built.size(); ++i) {
            if (done[i]) continue;
            const PersonKind key{built[i].second.entry.Surname, built[i].second.entry.FirstName,
                                 built[i].second.entry.Kind};
            std::vector<std::size_t> group;
            for (std::size_t k = i; k < built.size(); ++k)
                if (!done[k] && PersonKind{built[k].second.entry.Surname, built[k].second.entry.FirstName,
                                           built[k].second.entry.Kind} == key) {
                    group.push_back(k);
                    done[k] = true;
                }
            planGroup(key, group, built);
        }
        // What a record adds stands in the order of its dates.
        std::sort(toAdd_.begin(), toAdd_.end());
        for (const std::size_t k : toAdd_) add(built[k].second);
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
        b.entry = std::move(*e);
        b.line = FormatEntryLine(b.entry);
        b.ok = true;
        return b;
    }

private:
    const std::vector<std::string>& lines_;
    const ImportPlanOptions& options_;
    std::vector<AnniversaryEntry> entries_;
    std::map<PersonKind, std::vector<std::size_t>> byPerson_;
    std::set<EntryKey> addedKeys_;
    std::set<std::size_t> changed_;                           // entries of the file whose date this import replaced
    std::vector<std::size_t> toAdd_;                          // the dates of the record being planned that are added
    std::map<std::size_t, std::set<std::size_t>> matchedBy_;  // entries of the file and the records that match them

    void add(const Built& b) {
        if (!addedKeys_.insert(KeyOfEntry(b.entry)).second) {
            ++plan.duplicates;
            return;
        }
        plan.added.push_back(b.line);
    }

    void planGroup(const PersonKind& key, const std::vector<std::size_t>& group, const BuiltItems& built) {
        static const std::vector<std::size_t> kNone;
        const auto it = byPerson_.find(key);
        const std::vector<std::size_t>& listed = it == byPerson_.end() ? kNone : it->second;
        std::set<std::size_t> matched;
        std::vector<std::size_t> rest;  // dates that are no duplicate
        for (const std::size_t k : group) {
            const Built& b = built[k].second;
            const EntryDate& date = built[k].first->text.date;
            bool duplicate = addedKeys_.count(KeyOfEntry(b.entry)) > 0;
            for (const std::size_t e : listed)
                if (SameDate(entries_[e], date)) {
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
        for (const std::size_t e : listed)
            if (!matched.count(e)) unmatched.push_back(e);
        if (unmatched.empty()) {
            toAdd_.insert(toAdd_.end(), rest.begin(), rest.end());
            return;
        }
        for (const std::size_t k : rest) {
            const ImportItem& item = *built[k].first;
            const AnniversaryEntry& mine = built[k].second.entry;
            ImportDifference d;
            d.who = WhoOf(item) + ", " + utf8::shown(cp850::toPrintableUtf8(mine.Kind));
            d.sourceDate = DateText(item.text.date);
            d.sourceWord = options_.sourceWord;
            for (const std::size_t e : unmatched) d.listDates.push_back(StoredDate(entries_[e]));
            if (unmatched.size() > 1)
                d.whyNot = "die Liste hat mehrere solche Einträge";
            else if (rest.size() > 1)
                d.whyNot = "die Quelle hat mehrere solche Daten";
            else if (changed_.count(unmatched[0]))
                d.whyNot = "der Eintrag wurde bei diesem Import schon geändert";
            else if (matchedBy_.count(unmatched[0]))
                d.whyNot = "die Quelle hat auch das Datum der Liste";
            if (options_.update && d.whyNot.empty()) {
                AnniversaryEntry updated = entries_[unmatched[0]];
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
        planner.record(Planner::BuiltItems(std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(i)),
                                           std::make_move_iterator(all.begin() + static_cast<std::ptrdiff_t>(end))));
        i = end;
    }
    planner.plan.skipped = input.skipped;
    return std::move(planner.plan);
}

std::string RefusalMessage(const ImportRefusal& refusal) { return "abgelehnt: " + refusal.who + ": " + refusal.reason; }
