// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 die Gedenkor-Entwickler
// The import road that every source of entries shares (vCard files, a CardDAV server, a
// table): what a reader found, planned against the lines of the data file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/entryinput.h"
#include "core/packedlines.h"

// HOW A READER USES THE ROAD
//  1. Turn each record (a card, a row) into ImportItems, UTF-8 throughout: the names as the
//     source spells them (composed: "ü", not "u" and a combining mark), the kind, the date
//     (year 0: none), the same `record` for every item of one record. What cannot be read
//     at all (an encoding that fails, a date that is none) is an item with `problem` set, so
//     that it is refused in its place; what the reader passes over (a property it does not
//     take) goes into `skipped`, one ImportSkipped per record.
//  2. RunImport (core/importrun.h) locks and reads the data file, calls PlanImport and writes
//     the result; the cli prints the ImportOutcome (cli/import_output.h).

struct ImportItem {
    EntryText text;            // names, kind and date; the day counts of a new entry
    bool kindIsLabel = false;  // kind is the source's own label: "Jahrestag" where the file cannot hold it
    std::string who;           // for messages; empty: first name and surname
    std::string problem;       // the reader's reason to refuse the item (German), or empty
    std::size_t record = 0;    // items of one record share it
    // The line of the source the item stands on (a table's row), named after the names in
    // messages when who is empty ("Erika Muster in Zeile 5"); 0: none.
    std::size_t sourceLine = 0;
};

// What a reader passed over in one record: the names of the properties (or columns).
struct ImportSkipped {
    std::string who;
    std::vector<std::string> names;
};

struct ImportInput {
    std::vector<ImportItem> items;
    std::vector<ImportSkipped> skipped;
};

struct ImportPlanOptions {
    bool update = false;         // replace the date of an entry whose date the source changed
    bool transliterate = false;  // store names code page 850 lacks in their nearest spelling
    // How the difference names the source: "Anna Beispiel, Geburtstag: im Adressbuch 15.03.1960, ..."
    std::string sourceWord = "im Adressbuch";
};

struct ImportRefusal {
    std::string who;     // the contact and the kind: "Łukasz Nowak (Geburtstag)"
    std::string reason;  // German
};

// An entry of the same surname, first name and kind as in the list, with another date.
struct ImportDifference {
    std::string who;                     // "Anna Beispiel, Geburtstag"
    std::string sourceDate;              // "15.03.1960", "15.03." without a year
    std::vector<std::string> listDates;  // each such entry's date as the list stores it: "14.03.1960"
    std::string sourceWord;              // "im Adressbuch"
    bool changed = false;                // --update replaced the entry's date (or would)
    // Why it stays as it is although --update was given: the list holds several such entries,
    // the source gives several dates, or the entry was changed already.
    std::string whyNot;
};

// A name or label stored in its nearest code page 850 spelling (--translit).
struct ImportRespelling {
    std::string from, to;  // UTF-8, as messages show them
    // Why nothing was written for it ("schon vorhanden"), or empty when its entry was added
    // or changed.
    std::string unsaved;
};

// A label of the source that the kind field cannot hold: the entry got "Jahrestag".
struct ImportRelabel {
    std::string who;    // "Erika Muster"
    std::string label;  // the label, as messages show it
    std::string reason;
    std::string unsaved;  // as for ImportRespelling
};

struct ImportPlan {
    PackedLines added;                                          // CP850 lines, in record order
    std::vector<std::pair<std::string, std::string>> replaced;  // a line of the file and its new form
    std::size_t duplicates = 0;                                 // already in the list (or earlier in the source)
    std::vector<ImportDifference> differences;                  // in record order, changed or not
    std::vector<ImportRefusal> refused;                         // in record order
    std::vector<ImportRespelling> respelled;
    std::vector<ImportRelabel> relabelled;
    std::vector<ImportSkipped> skipped;  // the reader's, passed on

    bool changesFile() const { return !added.empty() || !replaced.empty(); }
    std::size_t skippedCount() const;
    // The file's lines after the plan: lines less the replaced ones, plus their new forms and
    // the added lines (not sorted).
    std::vector<std::string> applyTo(std::vector<std::string> lines) const;
};

// Plans the items against lines (the data file as it stands). Surname, first name and kind
// are compared without the blanks around them, in the source and in the list alike:
//  - the same surname, first name, kind, day and month as an entry of the list, and the same
//    year unless the item gives none, or as an earlier item: a duplicate, not added again;
//  - the same surname, first name and kind as entries of the list with another date: not
//    added but a difference; with update the one entry gets the new date (its day counts,
//    and its year where the source gives none, stay). Where the list holds several entries
//    of that kind for the person or the record gives several such dates, none is changed.
//    Dates of one record that each match an entry, and dates beyond the entries the record
//    matches (a second wedding day), are entries of their own;
//  - names that the data file cannot hold (";", line breaks, characters code page 850
//    lacks, too long for a line) are refused; with transliterate a character code page 850
//    lacks gets its nearest spelling (core/translit.h) and the change is recorded;
//  - a label that the kind field cannot hold gives "Jahrestag", recorded too.
ImportPlan PlanImport(const ImportInput& input, const std::vector<std::string>& lines,
                      const ImportPlanOptions& options = {});

// The same plan for a source that hands its items over one at a time (a table of 10^6 rows
// need not be held as items): Add each item in the source's order, then Finish once. An
// item is kept as its line and a few numbers; each surname, first name and kind is planned
// on its own, so many items of one person cost what they cost one at a time.
class ImportPlanner {
public:
    ImportPlanner(const std::vector<std::string>& lines, const ImportPlanOptions& options);
    ~ImportPlanner();
    ImportPlanner(const ImportPlanner&) = delete;
    ImportPlanner& operator=(const ImportPlanner&) = delete;

    void Reserve(std::size_t items);  // a hint, so that the kept items grow once
    void Add(const ImportItem& item);
    ImportPlan Finish(std::vector<ImportSkipped> skipped = {});

private:
    struct Stored;
    std::string whoOf(std::size_t i) const;
    void planPerson(const std::vector<std::size_t>& items, const std::vector<std::size_t>& entries);

    const std::vector<std::string>& lines_;
    ImportPlanOptions options_;
    std::vector<std::pair<std::uint64_t, std::size_t>> byPerson_;  // the lines' persons, hashed, sorted
    ImportPlan plan_;
    PackedLines built_;           // each item made into its line
    std::vector<Stored> stored_;  // and what else is kept of it
    std::vector<std::string> whos_;
    std::size_t lastRecord_ = 0;                           // the record of the item added last
    std::uint32_t records_ = 0;                            // records counted so far
    std::vector<std::size_t> respelledBy_, relabelledBy_;  // the item of each respelling and relabel
    // Differences and replaced lines by their place in the source's order.
    using Order = std::pair<std::size_t, std::size_t>;
    std::vector<std::pair<Order, ImportDifference>> differences_;
    std::vector<std::pair<Order, std::pair<std::string, std::string>>> replaced_;
};

// "abgelehnt: who: reason", the line a refusal gets on stderr.
std::string RefusalMessage(const ImportRefusal& refusal);
